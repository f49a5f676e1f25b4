/*
 * Lays a child view over an image input's picture and turns mouse presses into a form submission.
 * Layout creates the view out of sight, and each later move, layout or draw brings it back over
 * the picture. Glyph and view point at each other, so whichever goes first must clear the other's
 * pointer.
 */
#include "platform/ZelInputImage.h"

#include "html/HTMLTags.h"
#include "platform/FormControlView.h"
#include "platform/ZelDrawPort.h"
#include "zel/interface/View.h"

class ImageInputView : public ZView, public FormControlView {
public:
    ImageInputView(ZRect frame, ZelInputImage* glyph, const void* owner)
        : ZView(frame, "ImageInput", 0, 0), FormControlView(owner), mGlyph(glyph)
    {
    }
    ~ImageInputView() override
    {
        // Null once the glyph has let go, so a view that outlives its glyph touches nothing.
        if (mGlyph)
            mGlyph->ForgetView(this);
    }
    void ForgetGlyph() override { mGlyph = nullptr; }
    ZView* ControlView() override { return this; }
    void MouseDown(ZPoint where) override
    {
        // The press arrives in the view's own coordinates; adding the frame's corner gives the
        // page point that Pressed expects.
        if (mGlyph)
            mGlyph->Pressed(Frame().left + where.x, Frame().top + where.y);
    }

private:
    ZelInputImage* mGlyph;
};

ZelInputImage::ZelInputImage(ConnectionManager* manager, ImageCacheFlag cacheFlag, const ZMessenger* worker,
    LayoutDocument* document, AnchorDocument* scripts, const void* owner)
    : InputImage(manager, cacheFlag, worker, document, scripts), mOwner(owner)
{
}

ZelInputImage::~ZelInputImage()
{
    if (mView)
        FormControlView::Release(mView);
}

ZView* ZelInputImage::View() const
{
    return mView;
}

void ZelInputImage::FollowImage()
{
    if (!mView)
        return;
    ZRect picture;
    GetImage()->GetBounds(&picture);
    // A picture without a size yet leaves the view where it is, parked at first.
    if (picture.right <= picture.left || picture.bottom <= picture.top)
        return;
    // The view's rectangle includes its right and bottom edges.
    if (mView->Frame().LeftTop() != picture.LeftTop())
        mView->MoveTo(picture.left, picture.top);
    // A picture from 10 to 110 is 100 pixels wide and needs a view width of 99.
    float width = picture.right - picture.left - 1;
    float height = picture.bottom - picture.top - 1;
    if (mView->Frame().Width() != width || mView->Frame().Height() != height)
        mView->ResizeTo(width, height);
}

void ZelInputImage::SetTop(float top)
{
    InputImage::SetTop(top);
    FollowImage();
}

void ZelInputImage::SetLeft(float left)
{
    InputImage::SetLeft(left);
    FollowImage();
}

void ZelInputImage::OffsetBy(const ZPoint& delta)
{
    InputImage::OffsetBy(delta);
    FollowImage();
}

void ZelInputImage::Layout(DrawPort* port)
{
    InputImage::Layout(port);
    auto* screen = dynamic_cast<ZelDrawPort*>(port);
    ZView* page = screen ? screen->GetView() : nullptr;
    // Layout may run again, so one view is made, and none for a port without a page view.
    if (mView || !page)
        return;
    mView = new ImageInputView(ZRect(FormControlView::kParkedLeft, 0, FormControlView::kParkedLeft + 1, 1), this, mOwner);
    page->AddChild(mView);
}

void ZelInputImage::LayoutComplete(DrawPort* port)
{
    InputImage::LayoutComplete(port);
    FollowImage();
}

void ZelInputImage::Draw(DrawPort* port)
{
    InputImage::Draw(port);
    FollowImage();
}

void ZelInputImage::Reset(DrawPort* port)
{
    InputImage::Reset(port);
    mSubmitted = false;
}

void ZelInputImage::Click()
{
    ZRect picture;
    GetImage()->GetBounds(&picture);
    Pressed(picture.left, picture.top);
}

void ZelInputImage::Pressed(float x, float y)
{
    // The image hears of each press; the flag below holds back repeated submissions until Reset.
    GetImage()->Clicked(x, y);
    if (mSubmitted)
        return;
    mSubmitted = true;
    if (mView)
        FormControlView::PostToPage(mView, FormControlCode(kValueSubmit), static_cast<InputGlyph*>(this));
}

void ZelInputImage::ForgetView(ImageInputView* view)
{
    if (view == mView)
        mView = nullptr;
}
