// The interface kit's archivable classes, registered for instantiate_object.

#include "zel/interface/Box.h"
#include "zel/interface/Button.h"
#include "zel/interface/CheckBox.h"
#include "zel/interface/Menu.h"
#include "zel/interface/MenuItem.h"
#include "zel/interface/RadioButton.h"
#include "zel/interface/StringView.h"
#include "zel/interface/TextView.h"
#include "zel/interface/View.h"

// Pairs class names with the static Instantiate functions that rebuild their objects. The names
// are plain strings that the compiler does not check against the classes, so a renamed class needs
// its string looked at too, and a new archivable class needs a line of its own. The result is true
// in every case.
bool register_interface_classes()
{
    add_instantiation_func("ZView", ZView::Instantiate);
    add_instantiation_func("ZButton", ZButton::Instantiate);
    add_instantiation_func("ZCheckBox", ZCheckBox::Instantiate);
    add_instantiation_func("ZRadioButton", ZRadioButton::Instantiate);
    add_instantiation_func("ZStringView", ZStringView::Instantiate);
    add_instantiation_func("ZBox", ZBox::Instantiate);
    add_instantiation_func("ZTextView", ZTextView::Instantiate);
    add_instantiation_func("ZMenu", ZMenu::Instantiate);
    add_instantiation_func("ZMenuItem", ZMenuItem::Instantiate);
    add_instantiation_func("ZSeparatorItem", ZSeparatorItem::Instantiate);
    return true;
}
