// The format editor's window: what it shows for a format, where its parts
// stand, and where the focus starts.
#include "Gui_Controls_Helpers.h"
#include "editor_test_utils.h"
#include "screenshot.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <vector>

using namespace editor_test;

namespace {

// Every control of a box stands inside it, beside the others, and shows its
// caption whole.
void ExpectLaidOut(QGroupBox* box, const std::vector<QWidget*>& parts)
{
    // The area inside the box's frame, in the box's own coordinates, which are also the
    // coordinates of its children's geometry.
    const QRect inside = box->contentsRect();
    for (size_t i = 0; i < parts.size(); ++i) {
        QWidget* part = parts[i];
        // Each part must be a direct child, or its geometry would not be in the box's coordinates.
        EXPECT_EQ(part->parentWidget(), box) << box->title().toStdString() << " " << i;
        EXPECT_TRUE(inside.contains(part->geometry()))
            << box->title().toStdString() << " " << i << ": " << part->geometry().x() << "," << part->geometry().y()
            << " " << part->width() << "x" << part->height();
        // No control may be squeezed below its minimum height.
        EXPECT_GE(part->height(), part->minimumSizeHint().height()) << box->title().toStdString() << " " << i;
        if (auto* label = qobject_cast<QLabel*>(part)) {
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString() << ": not clipped";
        }
        if (auto* button = qobject_cast<QPushButton*>(part)) {
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
        }
        // Each pair is checked once; the 13 video parts make 78 pairs.
        for (size_t j = i + 1; j < parts.size(); ++j)
            EXPECT_FALSE(part->geometry().intersects(parts[j]->geometry()))
                << box->title().toStdString() << " " << i << " " << j;
    }
}

TEST_F(EditorWindow, ShowsAFactoryFormat)
{
    OpenFactory(0);
    TfrmEditFormat& w = *window;
    EXPECT_EQ(w.windowTitle(), "Custom Output Format");
    // The window has the fixed client size of the editor layout.
    EXPECT_EQ(w.size(), QSize(edit_format_layout::kClientWidth, edit_format_layout::kClientHeight));
    EXPECT_EQ(w.palette().color(QPalette::Window), QColor(215, 234, 251));

    EXPECT_EQ(w.boxName->title(), "Name");
    EXPECT_EQ(w.boxVideo->title(), "Video");
    EXPECT_EQ(w.boxAudio->title(), "Audio");
    EXPECT_EQ(w.Label1->text(), "Video resolution (pixels)");
    EXPECT_EQ(w.Label7->text(), "X");
    EXPECT_EQ(w.btnChooseVideoRes->text(), "Choose Resolution...");
    EXPECT_EQ(w.Label2->text(), "Resize mode");
    EXPECT_EQ(w.Label4->text(), "Frame rate (fps)");
    EXPECT_EQ(w.Label3->text(), "Bit rate (kbps)");
    EXPECT_EQ(w.labVideoEncodingSpeed->text(), "Encoding speed");
    EXPECT_EQ(w.Label5->text(), "Audio sample format");
    EXPECT_EQ(w.Label6->text(), "Bit rate (kbps)");
    EXPECT_EQ(w.btnOK->text(), "OK");
    EXPECT_EQ(w.btnCancel->text(), "Cancel");
    EXPECT_TRUE(w.btnOK->isDefault());

    // A factory format starts with the default description.
    EXPECT_EQ(w.edName->text(), "Description #1");
    EXPECT_EQ(w.edName->maxLength(), 64);
    EXPECT_EQ(w.labFormatBase->text(), "Based on:  MPEG-4   (H.264 AVC video, AAC audio)");
    EXPECT_EQ(w.edResX->text(), "Auto");
    EXPECT_EQ(w.edResY->text(), "Auto");
    EXPECT_EQ(Items(w.lstVideoResizeMode),
              QStringList({"Best Fit  (don't enlarge low-resolution videos)", "Best Fit  (shrink or enlarge as needed)",
                           "Exact Size  (ignore original proportions)"}));
    EXPECT_EQ(w.lstVideoResizeMode->currentIndex(), 0);
    EXPECT_EQ(w.edVideoFPS->currentText(), "Auto");
    // The frame rate list has 12 entries, and the bit rate list below has 23.
    EXPECT_EQ(w.edVideoFPS->count(), 12);
    EXPECT_EQ(w.edVideoBitRate->currentText(), "Auto");
    EXPECT_EQ(w.edVideoBitRate->count(), 23);
    EXPECT_EQ(Items(w.lstVideoEncodingSpeed),
              QStringList({"Slow (high quality)", "Normal speed (standard quality)", "Fast (a bit lower quality)",
                           "Maximum speed (low quality)"}));
    EXPECT_EQ(w.lstVideoEncodingSpeed->currentText(), "Normal speed (standard quality)");
    EXPECT_TRUE(w.lstVideoEncodingSpeed->isEnabled());
    // While the sample format is "Auto", the bit rate offers only "Auto".
    EXPECT_EQ(w.lstAudioFormat->count(), 17);
    EXPECT_EQ(w.lstAudioFormat->currentText(), "Auto");
    EXPECT_EQ(Items(w.lstAudioBitRate), QStringList({"Auto"}));
    EXPECT_EQ(w.lstAudioBitRate->currentIndex(), 0);
    // Up to 32 entries show at once when a list opens.
    for (QComboBox* combo : {w.edVideoFPS, w.edVideoBitRate, w.lstAudioFormat, w.lstAudioBitRate})
        EXPECT_EQ(combo->maxVisibleItems(), 32);
    // Frame rate and bit rate take typed values; resize mode and sample format can only be picked.
    EXPECT_TRUE(w.edVideoFPS->isEditable());
    EXPECT_TRUE(w.edVideoBitRate->isEditable());
    EXPECT_FALSE(w.lstVideoResizeMode->isEditable());
    EXPECT_FALSE(w.lstAudioFormat->isEditable());

    // Hints.
    EXPECT_EQ(w.edResX->toolTip(), "Width (in pixels) of the output video. Applies to all files.");
    EXPECT_EQ(w.edResY->toolTip(), "Height (in pixels) of the output video. Applies to all files.");
    EXPECT_EQ(w.btnChooseVideoRes->toolTip(), "Choose width and height from the list of common resolutions.");
    EXPECT_EQ(w.edVideoBitRate->toolTip(), "Video data rate. Higher values produce better-looking but larger files.");
    EXPECT_EQ(w.edVideoFPS->toolTip(),
              "Number of frames per second during playing. Change this only if you know what are you doing.");
    EXPECT_EQ(w.lstVideoResizeMode->toolTip(),
              "\"Best Fit\" resizes video in a way that keeps original proportions (sometimes changing width or "
              "height). \"Fixed Size\" uses exact width and height, even if it causes distortions.");
    EXPECT_EQ(w.lstAudioFormat->toolTip(), "Audio sample rate and number of channels.");
    EXPECT_EQ(w.lstAudioBitRate->toolTip(),
              "Audio data rate. Higher values produce higher quality audio, but also increase file size.");
    EXPECT_EQ(w.lstVideoEncodingSpeed->toolTip(), "Choose encoding speed and quality");

    // Where the parts stand.
    for (QWidget* box : std::initializer_list<QWidget*>{w.boxName, w.boxVideo, w.boxAudio, w.btnOK, w.btnCancel})
        EXPECT_TRUE(w.rect().contains(box->geometry()));
    // From top to bottom: name, video, audio, then the buttons, with OK left of Cancel on the same
    // line.
    EXPECT_LT(w.boxName->geometry().bottom(), w.boxVideo->geometry().top());
    EXPECT_LT(w.boxVideo->geometry().bottom(), w.boxAudio->geometry().top());
    EXPECT_LT(w.boxAudio->geometry().bottom(), w.btnOK->geometry().top());
    EXPECT_EQ(w.btnOK->geometry().top(), w.btnCancel->geometry().top());
    EXPECT_LT(w.btnOK->geometry().right(), w.btnCancel->geometry().left());
    EXPECT_EQ(w.boxVideo->width(), 550);
    ExpectLaidOut(w.boxName, {w.edName, w.labFormatBase});
    ExpectLaidOut(w.boxVideo, {w.Label1, w.edResX, w.Label7, w.edResY, w.btnChooseVideoRes, w.Label2,
                               w.lstVideoResizeMode, w.Label4, w.edVideoFPS, w.Label3, w.edVideoBitRate,
                               w.labVideoEncodingSpeed, w.lstVideoEncodingSpeed});
    ExpectLaidOut(w.boxAudio, {w.Label5, w.lstAudioFormat, w.Label6, w.lstAudioBitRate});
    // The bit rate stands in the column of the resolution button, the
    // captions over their lists.
    EXPECT_EQ(w.edVideoBitRate->x(), w.btnChooseVideoRes->x());
    EXPECT_EQ(w.Label3->x(), w.edVideoBitRate->x());
    EXPECT_EQ(w.Label6->x(), w.lstAudioBitRate->x());
    EXPECT_EQ(w.edResX->x(), w.lstVideoResizeMode->x());

    // For a format with video, the focus starts in the width field.
    EXPECT_EQ(QApplication::focusWidget(), w.edResX);
    SaveScreenshot(w, "editor_video.png");
}

// Formats without video: the whole video box is disabled and empty, and the
// focus starts in the sample format.
TEST_F(EditorWindow, AnAudioFormat)
{
    // Each pass opens a new window, which replaces the window of the pass before.
    for (int32_t id = 15; id <= 23; ++id) {
        OpenFactory(id);
        TfrmEditFormat& w = *window;
        // All direct children of the video box, whatever their type, must be disabled.
        for (QWidget* part : w.boxVideo->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            EXPECT_FALSE(part->isEnabled()) << "row " << id << " " << part->metaObject()->className();
        EXPECT_TRUE(w.edResX->text().isEmpty());
        EXPECT_TRUE(w.edResY->text().isEmpty());
        EXPECT_EQ(w.lstVideoResizeMode->count(), 0);
        EXPECT_EQ(w.edVideoFPS->count(), 0);
        EXPECT_EQ(w.edVideoBitRate->count(), 0);
        EXPECT_EQ(w.lstVideoEncodingSpeed->count(), 0);
        EXPECT_TRUE(w.lstAudioFormat->isEnabled());
        EXPECT_TRUE(w.lstAudioBitRate->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), w.lstAudioFormat) << "row " << id;
        EXPECT_EQ(w.edName->text(), "Description #1");
        // Format 19 is shown with a sample format and bit rate chosen before its screenshot.
        if (id == 19) {
            Choose(w.lstAudioFormat, "Stereo  44100 Hz");
            Choose(w.lstAudioBitRate, "192 kbps");
            SaveScreenshot(w, "editor_audio.png");
        }
    }
}

TEST_F(EditorWindow, FormatsWithoutEncodingSpeeds)
{
    // These formats have video but offer no encoding speeds: only the speed list and its caption
    // are disabled, and the focus still starts at the width.
    for (int32_t id = 3; id <= 14; ++id) {
        OpenFactory(id);
        EXPECT_EQ(window->lstVideoEncodingSpeed->count(), 0) << id;
        EXPECT_FALSE(window->lstVideoEncodingSpeed->isEnabled()) << id;
        EXPECT_FALSE(window->labVideoEncodingSpeed->isEnabled()) << id;
        EXPECT_TRUE(window->edResX->isEnabled()) << id;
        EXPECT_EQ(QApplication::focusWidget(), window->edResX) << id;
    }
}

// A custom format shows its own values and keeps its description; a
// factory format's base line names it, a custom one's its factory format.
TEST_F(EditorWindow, ShowsACustomFormat)
{
    // A custom format made from factory format 40 and described "Party"; the resolution and resize
    // mode below are kept from that factory format.
    const int32_t index = AddCustom(list, 40, "Party", [](ffmpeg_preset& p) {
        // Shown as "29.97" in the frame rate list.
        p.frame_rate = 30000.0 / 1001;
        p.video_bitrate = 7000;
        p.sample_rate = 44100;
        p.channels = 1;
        // 120 is not offered for mono at 44100 Hz; the list shows "128 kbps" instead.
        p.audio_bitrate = 120;
    });
    Open(index);
    TfrmEditFormat& w = *window;
    EXPECT_EQ(w.edName->text(), "Party");
    EXPECT_EQ(w.labFormatBase->text(), "Based on:  DVD PAL   (MPEG-2 video, AC3 audio)");
    EXPECT_EQ(w.edResX->text(), "720");
    EXPECT_EQ(w.edResY->text(), "576");
    EXPECT_EQ(w.lstVideoResizeMode->currentText(), "Exact Size  (ignore original proportions)");
    EXPECT_EQ(w.edVideoFPS->currentText(), "29.97");
    EXPECT_EQ(w.edVideoBitRate->currentText(), "7000");
    // The format's own 7000 stands between 5000 and 6000, out of numeric order.
    EXPECT_EQ(Items(w.edVideoBitRate),
              QStringList({"Auto", "2500", "3000", "3500", "4000", "5000", "7000", "6000", "8000"}));
    EXPECT_EQ(w.lstAudioFormat->currentText(), "Mono  44100 Hz");
    EXPECT_EQ(w.lstAudioBitRate->currentText(), "128 kbps");
    // The DVD format offers no encoding speeds.
    EXPECT_EQ(w.lstVideoEncodingSpeed->count(), 0);
    // Showing is not choosing: the working format still holds its own values.
    EXPECT_EQ(w.Working().preset.audio_bitrate, 120);
    EXPECT_DOUBLE_EQ(w.Working().preset.frame_rate, 30000.0 / 1001);
}

} // namespace
