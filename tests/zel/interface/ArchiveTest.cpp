// Views and menu items kept in messages, through the flat byte format, and made again.

#include <gtest/gtest.h>

#include "zel/app/ZMessage.h"
#include "zel/interface/Box.h"
#include "zel/interface/Button.h"
#include "zel/interface/CheckBox.h"
#include "zel/interface/Menu.h"
#include "zel/interface/StringView.h"
#include "zel/interface/TextView.h"

namespace {

// Archives deep, flattens, unflattens and instantiates.
ZArchivable* RoundTrip(const ZArchivable& object)
{
    // The checks in here are EXPECTs, so a failed step is reported and the function still runs on
    // to its return; the caller's own null check then decides whether the test goes on.
    ZMessage archive;
    EXPECT_EQ(object.Archive(&archive, true), Z_OK);
    // The buffer takes its size from FlattenedSize before Flatten writes into it. Going through
    // plain bytes means the copy is built from what the format carries and not from the first
    // message.
    std::vector<char> bytes(size_t(archive.FlattenedSize()));
    EXPECT_EQ(archive.Flatten(bytes.data(), ssize_t(bytes.size())), Z_OK);
    ZMessage back;
    EXPECT_EQ(back.Unflatten(bytes.data(), ssize_t(bytes.size())), Z_OK);
    // The result is a new object that the caller owns. Callers pass it through dynamic_cast into a
    // unique_ptr, so a null result and an object of the wrong class both end as null there.
    return instantiate_object(&back);
}

TEST(Archives, AViewTreeComesBackWithItsControls)
{
    ZView panel(ZRect(0, 0, 199, 99), "panel", Z_FOLLOW_ALL, Z_WILL_DRAW);
    panel.SetViewColor(216, 216, 216);
    ZButton* ok = new ZButton(ZRect(10, 10, 90, 35), "ok", "OK", new ZMessage('okay'));
    ZCheckBox* remember = new ZCheckBox(ZRect(10, 50, 150, 69), "remember", "Remember", new ZMessage('rmbr'));
    remember->SetValue(Z_CONTROL_ON);
    // The value and the enabled state are set separately, and both are checked on the copy: a box
    // that is on but disabled must not come back as off or enabled.
    remember->SetEnabled(false);
    ZStringView* label = new ZStringView(ZRect(10, 75, 150, 90), "label", "Password");
    label->SetAlignment(Z_ALIGN_RIGHT);
    // The order of these three calls fixes the indexes used below: 0 is the button, 1 the check
    // box, 2 the label.
    panel.AddChild(ok);
    panel.AddChild(remember);
    panel.AddChild(label);

    std::unique_ptr<ZView> copy(dynamic_cast<ZView*>(RoundTrip(panel)));
    // ASSERT is used where later lines dereference the pointer, so a failure ends the test instead
    // of crashing it.
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->Name(), "panel");
    EXPECT_EQ(copy->Frame(), panel.Frame());
    EXPECT_EQ(copy->ViewColor(), make_color(216, 216, 216));
    // This is an exact comparison: a stray bit in the flags, for instance one from the resizing
    // mode passed beside them, would fail it.
    EXPECT_EQ(copy->Flags(), uint32(Z_WILL_DRAW));
    ASSERT_EQ(copy->CountChildren(), 3);
    ZButton* okCopy = dynamic_cast<ZButton*>(copy->ChildAt(0));
    ASSERT_NE(okCopy, nullptr);
    EXPECT_STREQ(okCopy->Label(), "OK");
    ASSERT_NE(okCopy->Message(), nullptr);
    // A four-character constant is a single integer, so the command code is compared as a number.
    EXPECT_EQ(okCopy->Message()->what, 'okay');
    ZCheckBox* rememberCopy = dynamic_cast<ZCheckBox*>(copy->ChildAt(1));
    ASSERT_NE(rememberCopy, nullptr);
    EXPECT_EQ(rememberCopy->Value(), Z_CONTROL_ON);
    EXPECT_FALSE(rememberCopy->IsEnabled());
    ZStringView* labelCopy = dynamic_cast<ZStringView*>(copy->ChildAt(2));
    ASSERT_NE(labelCopy, nullptr);
    EXPECT_STREQ(labelCopy->Text(), "Password");
    EXPECT_EQ(labelCopy->Alignment(), Z_ALIGN_RIGHT);

    // Shallow archives leave the children out.
    ZMessage shallow;
    // The panel still has its three children here, so the empty copy below comes from the false
    // argument alone.
    panel.Archive(&shallow, false);
    std::unique_ptr<ZView> alone(dynamic_cast<ZView*>(instantiate_object(&shallow)));
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->CountChildren(), 0);
}

TEST(Archives, MenusKeepTheirItemsSubmenusMarksAndShortcuts)
{
    ZMenu menu("View");
    // The outer menu has radio mode off and the submenu has it on, so the mode has to be stored
    // for each menu separately.
    menu.SetRadioMode(false);
    ZMenuItem* reload = new ZMenuItem("Reload", new ZMessage('KVRL'), 'R', Z_SHIFT_KEY);
    menu.AddItem(reload);
    // The separator takes an index like other items. That puts the submenu at 2 and "Load Images"
    // at 3, and makes the count 4.
    menu.AddSeparatorItem();
    ZMenu* encodings = new ZMenu("Document Encoding");
    encodings->SetRadioMode(true);
    encodings->AddItem(new ZMenuItem("Western", new ZMessage('enc0')));
    encodings->AddItem(new ZMenuItem("Unicode", new ZMessage('enc1')));
    encodings->ItemAt(1)->SetMarked(true);
    menu.AddItem(encodings);
    ZMenuItem* images = new ZMenuItem("Load Images", new ZMessage('limg'));
    images->SetEnabled(false);
    menu.AddItem(images);

    std::unique_ptr<ZMenu> copy(dynamic_cast<ZMenu*>(RoundTrip(menu)));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->CountItems(), 4);
    // Starting from 0 means the shift bit checked below must have been written by Shortcut.
    uint32 modifiers = 0;
    EXPECT_EQ(copy->ItemAt(0)->Shortcut(&modifiers), 'R');
    EXPECT_EQ(modifiers, uint32(Z_SHIFT_KEY));
    EXPECT_EQ(copy->ItemAt(0)->Command(), 'KVRL');
    EXPECT_NE(dynamic_cast<ZSeparatorItem*>(copy->ItemAt(1)), nullptr);
    ZMenu* submenu = copy->SubmenuAt(2);
    ASSERT_NE(submenu, nullptr);
    // No item was made for the submenu by hand; its item takes the submenu's name as label.
    EXPECT_STREQ(copy->ItemAt(2)->Label(), "Document Encoding");
    EXPECT_TRUE(submenu->IsRadioMode());
    // The parent link must point to the new menu, not to the one that was archived, so it has to
    // be set again while the copy is built.
    EXPECT_EQ(submenu->Supermenu(), copy.get());
    EXPECT_STREQ(submenu->FindMarked()->Label(), "Unicode");
    EXPECT_FALSE(copy->ItemAt(3)->IsEnabled());
    // The command belongs to an item of the submenu, so FindItem on the outer menu has to search
    // nested menus too.
    EXPECT_EQ(copy->FindItem('enc0'), submenu->ItemAt(0));
}

TEST(Archives, BoxesAndTextViewsKeepTheirSettings)
{
    ZBox box(ZRect(0, 0, 99, 99), "group");
    box.SetLabel("Proxies");
    box.SetBorder(Z_PLAIN_BORDER);
    ZTextView* text = new ZTextView(ZRect(5, 20, 94, 60), "field", ZRect(1, 1, 80, 30), Z_FOLLOW_ALL, Z_WILL_DRAW);
    // The text is 18 bytes long and holds no newline, so neither the limit of 64 nor the
    // disallowed character set below conflicts with it.
    text->SetText("proxy.example:8080");
    text->SetWordWrap(false);
    text->SetMaxBytes(64);
    text->DisallowChar('\n');
    text->MakeEditable(false);
    box.AddChild(text);

    std::unique_ptr<ZBox> copy(dynamic_cast<ZBox*>(RoundTrip(box)));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->Label(), "Proxies");
    EXPECT_EQ(copy->Border(), Z_PLAIN_BORDER);
    ZTextView* textCopy = dynamic_cast<ZTextView*>(copy->ChildAt(0));
    ASSERT_NE(textCopy, nullptr);
    EXPECT_STREQ(textCopy->Text(), "proxy.example:8080");
    EXPECT_EQ(textCopy->TextRect(), ZRect(1, 1, 80, 30));
    EXPECT_FALSE(textCopy->DoesWordWrap());
    EXPECT_EQ(textCopy->MaxBytes(), 64);
    EXPECT_FALSE(textCopy->IsEditable());
    // Selectability was not changed above; making the text read-only must not switch it off, in
    // the original or in the copy.
    EXPECT_TRUE(textCopy->IsSelectable());
}

TEST(Archives, UnknownOrMismatchedArchivesMakeNothing)
{
    ZMessage unknown;
    // The "class" field is what instantiate_object goes by. A name it can't resolve, a message
    // without the field and a null message must each give null.
    unknown.AddString("class", "NoSuchClass");
    EXPECT_EQ(instantiate_object(&unknown), nullptr);
    ZMessage empty;
    EXPECT_EQ(instantiate_object(&empty), nullptr);
    EXPECT_EQ(instantiate_object(nullptr), nullptr);

    ZMessage view;
    // The temporary view lives until the end of this statement; the checks below work on the
    // message alone.
    ZView(ZRect(0, 0, 9, 9), "v", Z_FOLLOW_NONE, 0).Archive(&view);
    // Calling Instantiate directly skips the lookup by class name, so the button class itself has
    // to refuse an archive made by a plain view.
    EXPECT_EQ(ZButton::Instantiate(&view), nullptr);
    EXPECT_TRUE(validate_instantiation(&view, "ZView"));
    EXPECT_FALSE(validate_instantiation(&view, "ZButton"));
}

}  // namespace
