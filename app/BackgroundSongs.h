#pragma once
// Gives the document views the application's song player: a page's background song plays
// from the disk cache's copy of its sound.

void InstallSongHooks();
