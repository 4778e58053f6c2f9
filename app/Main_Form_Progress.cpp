// The main window's progress display: the converter's reports turned into
// the bar, the title, the times and the estimated size; the panel around a
// batch; and the result of a batch.
#include "Main_Form.h"

#include "Gui_Controls_Helpers.h"
#include "Gui_Hint_Window.h"
#include "Gui_Progress_Bar.h"
#include "Gui_Themed_Button.h"
#include "Gui_Themed_Panel.h"
#include "Main_Form_Batch_Rules.h"
#include "Main_Form_Progress_Rules.h"
#include "Main_Form_Texts.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRandomGenerator>

#include <algorithm>

namespace {

QString Text(const char* text)
{
    return QString::fromUtf8(text);
}

// The result hint's distance from the output buttons and from what lies
// right of it.
constexpr int kHintGap = 20;

// Shows the result hint beside the output buttons: in the bottom panel at
// (x, y), between the buttons and the tutorial link, when it fits there
// (wrapped as far as the panel's height allows). Otherwise there is no room
// beside the link: the hint stands above the bottom panel instead, at the
// lower right of the list from the output buttons on, so that it never
// covers the link or a control.
void ShowResultHint(const QString& text, TfrmMain& w, int x, int y)
{
    if (text.isEmpty())
        return;
    QWidget* panel = w.BottomPanel;
    const QWidget* link = w.labTutorial;
    kv_hint_window* hint = Hint_Window_Get(true);
    QRect natural;
    Hint_Measure(text, natural);
    const int margins = 2 * kv_hint_window::margin;
    hint->SetHideTime(0);

    const int room = link->isVisible() ? link->x() - kHintGap - x : panel->width() - kHintGap / 2 - x;
    if (room > margins) {
        QRect rect = natural;
        if (natural.width() > room)
            hint->Measure(room - margins, text, rect);
        // A word longer than the room stays whole and would reach further.
        if (rect.width() <= room && rect.height() <= panel->height()) {
            if (hint->parentWidget() != panel)
                hint->setParent(panel);
            rect.translate(x, std::max(0, std::min(y, panel->height() - rect.height())));
            hint->ShowAt(rect, text);
            return;
        }
    }

    const QWidget* list = w.FileListView;
    const QRect area(list->mapTo(&w, QPoint(0, 0)), list->size());
    const int left = std::min(w.OutputPlayButton->mapTo(&w, QPoint(0, 0)).x(), area.right() - kHintGap - margins);
    const int width = std::max(area.right() - kHintGap / 2 - left, margins + 1);
    QRect rect = natural;
    if (natural.width() > width)
        hint->Measure(width - margins, text, rect);
    rect.translate(left, std::max(area.top(), area.bottom() - kHintGap / 2 - rect.height()));
    if (hint->parentWidget() != &w)
        hint->setParent(&w);
    hint->ShowAt(rect, text);
}

} // namespace

bool TfrmMain::OnConvertProgress(double seconds, int64_t size_kB)
{
    file_rec* file = CurrentFile;
    if (!file || !Predictor)
        return AbortRequest == 0;
    progress_input in;
    in.seconds = seconds;
    in.size_kB = size_kB;
    in.clip_length = CurrentClipLength;
    in.trim_start = file->trim_start;
    in.duration = file->duration;
    in.runs_to_end = CurrentRunsToEnd;
    in.length_done = LengthDone;
    in.total_length = TotalLength;
    in.random = ProgressRandom ? ProgressRandom() : static_cast<int32_t>(QRandomGenerator::global()->bounded(3));
    const progress_values v = ConvertProgress(in);

    // A file longer than the probe said grows (only when its clip runs to
    // its end); its trim end follows once the file is done.
    file->duration = v.duration;
    Percent = v.percent;
    ElapsedTime = Predictor->GetElapsed();
    const double remaining = Predictor->GetRemainingRounded(v.position);
    ShowProgress(v.valid, Percent, v.bytes, ElapsedTime, remaining);
    if (!v.valid) {
        SetRemainingText(Text(main_texts::kInvalidLength));
        QCoreApplication::processEvents();
    }
    // Stop or Exit may have been given during the pump.
    return AbortRequest == 0;
}

void TfrmMain::ComputeTotalLength()
{
    TotalLength = QueuedLength(*Files);
    Predictor->SetTotal(TotalLength);
}

void TfrmMain::ProgressBegin()
{
    CurrentFile = nullptr;
    ComputeTotalLength();
    LengthDone = 0;
    Percent = 0;
    ElapsedTime = 0;
    CurrentPath.clear();
    LastStatus.clear();
    Hint_Hide();
    ProgressBar->SetParams(0, 0, 100);

    // During the batch the shut-down box stands where "Hide This Panel" is
    // after it.
    actHideProgress->setVisible(false);
    btnHideProgress->hide();
    chkShutDown->setChecked(false);
    chkShutDown->show();
    if (ProgressPanel->isHidden())
        ProgressPanel->show();
    // Placed now, so that the box's colour is taken at its height.
    layout()->activate();
    ProgressPanel->layout()->activate();
    SetShutDownCheckColor();

    SetStatusText(Text(main_texts::kStatusInitializing));
    BatchState = BATCH_INITIALISING;
    ShowProgress(true, 0, 0, 0, 0);
    HighlightOutputButtons(false);
    BatchState = BATCH_RUNNING;
    Predictor->Start();
    QCoreApplication::processEvents();
}

void TfrmMain::ProgressEnd(bool broken_off, bool failures)
{
    ElapsedTime = Predictor->GetElapsed();
    chkShutDown->hide();
    actHideProgress->setVisible(true);
    btnHideProgress->show();
    const batch_end end = EndOfBatch(AbortRequest, Percent, broken_off, failures);
    BatchState = end.state;
    Percent = end.percent;
    ShowProgress(false, Percent, 0, ElapsedTime, 0);
    SetElapsedText(ElapsedAtEndText(ElapsedTime));
    // The format and the naming policy, as while a file converts: a batch
    // whose files were all skipped never showed a file and would still say
    // it is starting.
    if (SelectedProfile >= 0 && SelectedProfile < Profiles->Count())
        SetStatusText(CurrentFileStatusText(Profiles->GetItem(SelectedProfile)->rec, Settings->NamingPolicy()));
    setWindowTitle(Text(main_texts::kTitle));
    LastStatus = end.last_status;
    SetRemainingText(LastStatus);
}

void TfrmMain::HideProgressPanel()
{
    if (ProgressPanel->isHidden())
        return;
    ProgressPanel->hide();
    Hint_Hide();
    HighlightOutputButtons(false);
    FileListView->Invalidate();
}

void TfrmMain::ShowProgress(bool valid, double percent, int64_t bytes, double elapsed, double remaining)
{
    ShowPercent(percent);
    ShowEstimatedSize(bytes);
    SetElapsedText(TimeText(elapsed));
    SetRemainingText(TimeText(remaining));
    if (valid)
        QCoreApplication::processEvents();
}

void TfrmMain::ShowPercent(double percent)
{
    ProgressBar->SetPosition(LimitPercent(percent));
    setWindowTitle(ProgressTitle(percent));
}

void TfrmMain::ShowEstimatedSize(int64_t bytes)
{
    labEstFileSize->setText(EstimatedSizeText(bytes));
}

void TfrmMain::SetStatusText(const QString& text)
{
    labOutputFormat->setText(text);
}

void TfrmMain::SetElapsedText(const QString& text)
{
    labElapTime->setText(text);
}

void TfrmMain::SetRemainingText(const QString& text)
{
    labRemTime->setText(text);
}

void TfrmMain::ShowBatchResult(const std::vector<failed_file>& failed)
{
    const batch_result result =
        PlanBatchResult(FilesDone, BatchState, ElapsedTime, Settings->PlaySound(), Settings->AutoExplore(),
                        AnyConverted(*Files), actOutputExplore->toolTip(), actOutputPlay->toolTip());
    HighlightOutputButtons(result.highlight);
    // Beside the output buttons; it stays until the next batch, "Hide This
    // Panel" or a click on it.
    const QRect button = OutputExploreButton->geometry();
    ShowResultHint(result.hint, *this, button.x() + button.width() + kHintGap, button.y() + 2);
    if (result.play_sound)
        Sound_Play(QString::fromStdString(ProgramFolder) + Text(main_texts::kDoneSound));
    if (result.explore)
        ExploreOutput(false);
    ShowFileListMessage(Text(main_texts::kErrorConverting), failed,
                        DiskFull ? Text(main_texts::kDiskFullStopped) : QString());
}
