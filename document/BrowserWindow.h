#pragma once
// The record that binds a document view to its script window object. A view makes one
// when it is created and never frees it (scripts and time-outs may still hold it); the
// documents shown in the view point to it. The view's side, as scripts reach it, is the
// interface ScriptView of the script layer.

class BrowserTimeout;
class Document;
class ScriptView;

struct BrowserWindow {
    // Cleared by the view's destructor, so callbacks on a dead view do nothing.
    ScriptView* view = nullptr;
    // The document to use when the view has none.
    Document* document = nullptr;
    // The window's pending time-out: only the latest one can be cancelled.
    BrowserTimeout* pending = nullptr;
    // Cleared when the view is detached from its window.
    bool alive = true;
};
