#pragma once
// The glyphs of links and inline images, as the builder and the document make them. The
// application installs these among the document services at start-up.

struct DocumentServices;

// Sets the services' makers of link, link-end and image glyphs.
void SetGlyphFactories(DocumentServices& services);
