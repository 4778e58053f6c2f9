/*
 * Paints a container through one kv_style_def in a colour scheme's colours, either as a tool bar
 * or as a plain background. The constructor sets the style up inside a BeginUpdate/EndUpdate pair
 * and hooks its OnChange to Changed, so later edits to the style reach the panel. ApplyStyle loads
 * colours into that style and can pass the scheme down to the themed controls inside. Replace and
 * AssignFrom swap a designed placeholder widget for a panel that takes over its properties,
 * caption, font, children and layout.
 */
#include "Gui_Themed_Panel.h"

#include "Gui_Controls_Helpers.h"

#include <QLayout>
#include <QVariant>

kv_themed_panel::kv_themed_panel(QWidget* parent)
    : kv_custom_control(parent)
{
    // Batches the setup below into one update, which EndUpdate closes once the colours are loaded.
    style_.BeginUpdate();
    style_.SetBorderColor(0x00000000);
    style_.SetCorners(kv_corner_square, kv_corner_square, kv_corner_square, kv_corner_square);
    style_.OnChange = [this](kv_style_def*) { Changed(); };
    // Load is true, so the plain colours are in place from the start; propagate is false, so
    // nothing inside is restyled from here.
    ApplyStyle(Theme_Default_Scheme, true, false);
    style_.EndUpdate();
}

kv_themed_panel* kv_themed_panel::Replace(QWidget* designed)
{
    // The panel is made under the designed widget's parent before that widget is deleted; a null
    // widget gives a parentless panel.
    auto* panel = new kv_themed_panel(designed ? designed->parentWidget() : nullptr);
    if (!designed)
        return panel;
    panel->AssignFrom(designed);
    // The children moved over in AssignFrom no longer belong to the designed widget, so deleting
    // it does not take them along.
    delete designed;
    return panel;
}

void kv_themed_panel::AssignFrom(QWidget* source)
{
    // A null source, or the panel itself, gives nothing to copy.
    if (!source || source == this)
        return;
    Control_Copy_Props(source, this);
    // The caption comes from a "text" property, else from "title"; with neither, the invalid
    // QVariant gives an empty caption.
    QVariant text = source->property("text");
    if (!text.isValid())
        text = source->property("title");
    caption_ = text.toString();
    // A font of its own only when the source had one; otherwise both follow
    // the parent's.
    if (source->testAttribute(Qt::WA_SetFont))
        setFont(source->font());
    Control_Move_Children(source, this);
    // A layout cannot be copied; it moves over with the widgets it places.
    if (QLayout* layout = source->layout(); layout && !this->layout())
        setLayout(layout);
}

void kv_themed_panel::ApplyStyle(int32_t scheme, bool load, bool propagate)
{
    // The scheme is kept even without a load, so SetToolbarLook can later reload colours in it.
    scheme_ = scheme;
    if (load) {
        // The bar set goes with split 470 and the plain set with split 1000.
        if (toolbar_look_) {
            style_.SetSplit(470);
            style_.LoadColors(scheme, kv_kind_bar, 0);
        } else {
            style_.SetSplit(1000);
            style_.LoadColors(scheme, kv_kind_plain, 0);
        }
    }
    if (propagate) {
        // Graphic controls only take the scheme; custom controls, nested panels among them, reload
        // and pass it on, so the whole tree below is restyled.
        for (QObject* child : children()) {
            if (auto* graphic = qobject_cast<kv_graphic_control*>(child))
                graphic->ApplyStyle(scheme);
            else if (auto* custom = qobject_cast<kv_custom_control*>(child))
                custom->ApplyStyle(scheme, true, true);
        }
    }
}

void kv_themed_panel::SetToolbarLook(bool value)
{
    // An unchanged value costs no reload.
    if (value == toolbar_look_)
        return;
    toolbar_look_ = value;
    ApplyStyle(scheme_, true, false);
}

QSize kv_themed_panel::sizeHint() const
{
    return isHidden() ? QSize() : kv_custom_control::sizeHint();
}

QSize kv_themed_panel::minimumSizeHint() const
{
    return isHidden() ? QSize() : kv_custom_control::minimumSizeHint();
}

void kv_themed_panel::DrawContent()
{
    // Grown by a pixel on every side, so the shape fills the panel to its edges.
    Style_Paint(style_, Buffer(), QRect(-1, -1, width() + 2, height() + 2));
}
