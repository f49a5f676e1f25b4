/*
 * Gives controls their shared behaviour: a value, an enabled state, press tracking and the sending
 * of a message. Mouse and keyboard presses both end in Activate, which subclasses override and
 * which by default calls Invoke. State setters redraw but send nothing, so code can change a
 * control without notifying its target. Mouse tracking lives in mTracking and mInside, which
 * together make up the pressed look.
 */
#include "zel/interface/Control.h"

#include "zel/app/ZMessage.h"
#include "zel/interface/Window.h"
#include "zel/kernel/OS.h"

ZControl::ZControl(ZRect frame, const char* name, const char* label, ZMessage* message, uint32 resizingMode,
                   uint32 flags)
    : ZView(frame, name, resizingMode, flags), ZInvoker(message, nullptr), mLabel(label != nullptr ? label : "")
{
}

ZControl::ZControl(ZMessage* archive)
    : ZView(archive), mLabel(archive->GetString("_label", "")), mValue(archive->GetInt32("_value", Z_CONTROL_OFF)),
      mEnabled(!archive->GetBool("_disabled", false))
{
    ZMessage* message = new ZMessage;
    if (archive->FindMessage("_msg", message) == Z_OK)
        SetMessage(message);
    else
        delete message;
}

status_t ZControl::Archive(ZMessage* archive, bool deep) const
{
    status_t status = ZView::Archive(archive, deep);
    if (status != Z_OK)
        return status;
    archive->AddString("class", "ZControl");
    archive->AddString("_label", mLabel.c_str());
    archive->AddInt32("_value", mValue);
    archive->AddBool("_disabled", !mEnabled);
    if (Message() != nullptr)
        archive->AddMessage("_msg", *Message());
    return Z_OK;
}

void ZControl::SetLabel(const char* label)
{
    mLabel = label != nullptr ? label : "";
    Invalidate();
}

void ZControl::SetValue(int32 value)
{
    if (value == mValue)
        return;
    mValue = value;
    Invalidate();
}

void ZControl::SetEnabled(bool enabled)
{
    if (enabled == mEnabled)
        return;
    mEnabled = enabled;
    // A disabled control must not keep the focus. MakeFocus refuses only gaining it, so this call
    // passes although mEnabled is already false.
    if (!enabled && IsFocus())
        MakeFocus(false);
    Invalidate();
}

status_t ZControl::Invoke(const ZMessage* message)
{
    const ZMessage* model = message != nullptr ? message : Message();
    if (model == nullptr)
        return Z_BAD_VALUE;
    // The extra fields go into a copy; added to the model itself, they would pile up with each
    // call.
    ZMessage copy(*model);
    copy.AddInt64("when", system_time());
    copy.AddPointer("source", this);
    copy.AddInt32("value", mValue);
    // The base version is named explicitly, since a plain Invoke would come back to this override.
    return ZInvoker::Invoke(&copy);
}

void ZControl::AttachedToWindow()
{
    // A target set before attaching is kept; the window only fills in for a missing one.
    if (!Messenger().IsValid())
        SetTarget(Window());
    if (Parent() != nullptr)
        SetViewColor(Parent()->ViewColor());
    else
        SetViewColor(ui_color(Z_PANEL_BACKGROUND_COLOR));
    SetLowColor(ViewColor());
}

void ZControl::MakeFocus(bool focus)
{
    if (focus && !mEnabled)
        return;
    ZView::MakeFocus(focus);
    Invalidate();
}

void ZControl::KeyDown(const char* bytes, int32 numBytes)
{
    // Enter is left to ZView::KeyDown when the window has a default button, so that it can reach
    // that button.
    bool enterIsOurs = bytes[0] == Z_ENTER && Window() != nullptr && Window()->DefaultButton() == nullptr;
    if (numBytes == 1 && mEnabled && (bytes[0] == Z_SPACE || enterIsOurs)) {
        Activate();
        return;
    }
    ZView::KeyDown(bytes, numBytes);
}

void ZControl::Activate()
{
    Invoke();
}

void ZControl::MouseDown(ZPoint where)
{
    if (!mEnabled)
        return;
    mTracking = true;
    mInside = Bounds().Contains(where);
    // Asks for pointer events outside the bounds too, so that dragging off the control and
    // releasing there are still noticed.
    SetMouseEventMask(Z_POINTER_EVENTS);
    Invalidate();
}

void ZControl::MouseMoved(ZPoint where, uint32, const ZMessage*)
{
    if (!mTracking)
        return;
    bool inside = Bounds().Contains(where);
    // Redraws only when the pointer crosses the edge, not on each move.
    if (inside != mInside) {
        mInside = inside;
        Invalidate();
    }
}

void ZControl::MouseUp(ZPoint where)
{
    if (!mTracking)
        return;
    // Tracking ends before Activate runs, so the control no longer counts as pressed while its
    // action is carried out. A release outside the bounds cancels the press.
    mTracking = false;
    mInside = false;
    Invalidate();
    if (Bounds().Contains(where))
        Activate();
}
