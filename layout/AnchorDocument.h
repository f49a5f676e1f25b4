#pragma once
// What a link glyph needs from its document: the lock that scripts run under, the running of
// its handler texts and the document's client-side image maps. The document implements it;
// a link made without one has no handlers and no maps.

class ImageMap;

class AnchorDocument {
public:
    // Both locks or neither.
    virtual bool LockDocAndWindow() = 0;
    virtual void UnlockDocAndWindow() = 0;
    // A handler text has been given: the document prepares to run scripts.
    virtual void InitJavaScript() = 0;
    // Runs a link's handler text; whether it ran.
    virtual bool ExecuteHandler(const char* text) = 0;
    // Runs the handler (named as its attribute, "onClick") of a page object, with the
    // object's script object as `this` where the page has one; whether it ran.
    virtual bool ExecuteHandlerFor(const void* owner, const char* name, const char* text)
    {
        (void)owner;
        (void)name;
        return ExecuteHandler(text);
    }
    // The first of the document's image maps, in document order, or null.
    virtual ImageMap* GetImageMaps() = 0;

protected:
    ~AnchorDocument() = default;
};
