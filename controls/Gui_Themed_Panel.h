// A container drawn as one style in the colours of a colour scheme: as a
// tool bar (two gradient bands) or as a plain background.
#pragma once

#include "Gui_Controls_Base.h"
#include "Gui_Controls_Theme.h"

#include <QString>

class kv_themed_panel : public kv_custom_control {
    Q_OBJECT
public:
    // Plain look in the plain set of Theme_Default_Scheme.
    explicit kv_themed_panel(QWidget* parent = nullptr);

    // A themed panel in the designed widget's place, with its geometry,
    // layout place, tool tip, font, caption and children; the designed
    // widget is deleted.
    static kv_themed_panel* Replace(QWidget* designed);
    // Takes over the source's common properties, caption, font and children.
    virtual void AssignFrom(QWidget* source);

    // Keeps the scheme; `load`: reloads the panel's colours (bar set with the
    // tool-bar look, else the plain set); `propagate`: restyles the themed
    // controls inside, nested panels with their own children.
    void ApplyStyle(int32_t scheme, bool load, bool propagate) override;
    // Switches between the tool-bar and the plain look in the kept scheme;
    // the children keep their colours.
    void SetToolbarLook(bool value);
    bool ToolbarLook() const { return toolbar_look_; }
    int32_t Scheme() const { return scheme_; }

    // A hidden panel gives no size hints: a layout asks for the hints of
    // the hidden widgets in it too, and working them out measures all the
    // text inside. Shown again, it is measured anew.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    kv_style_def& Style() { return style_; }
    const kv_style_def& Style() const { return style_; }

    // Kept, not drawn.
    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption) { caption_ = caption; }

protected:
    void DrawContent() override;

private:
    kv_style_def style_;
    int32_t scheme_ = 0;
    bool toolbar_look_ = false;
    QString caption_;
};
