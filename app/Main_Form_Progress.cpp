// The main window's progress display: the converter's reports turned into
// the bar, the title, the times and the estimated size; the panel around a
// batch; and the result of a batch.
#include "Main_Form.h"

#include "Gui_Controls_Helpers.h"
#include "Gui_Hint_Window.h"
#include "Gui_Msg_Form.h"
#include "Gui_Progress_Bar.h"
#include "Gui_Themed_Button.h"
#include "Gui_Themed_Panel.h"
#include "Main_Form_Batch_Rules.h"
#include "Main_Form_Layout.h"
#include "Main_Form_Progress_Rules.h"
#include "Main_Form_Texts.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QResizeEvent>

#include <algorithm>

namespace {

QString Text(const char* text)
{
    return QString::fromUtf8(text);
}

// The result hint's distance from the output buttons and from what lies
// right of it.
constexpr int kHintGap = 20;
// Below the buttons the hint keeps this much room above and below it.
constexpr int kHintBand = 6;

// Puts the result hint beside the output buttons when it fits there, within
// the bottom panel's own height and left of the tutorial link (wrapped as
// far as needed). Otherwise the panel grows and the hint stands below the
// buttons, under the output ones where it fits: the list gives up the room,
// so the hint covers no row and no control.
void PlaceResultHint(TfrmMain& w, kv_hint_window& hint, const QString& text)
{
    QWidget* panel = w.BottomPanel;
    const QWidget* link = w.labTutorial;
    const int margins = 2 * kv_hint_window::margin;
    const QRect buttons = w.OutputExploreButton->geometry();
    const int x = buttons.right() + 1 + kHintGap;
    const int right = link->isVisible() ? link->x() - kHintGap : panel->width() - kHintGap / 2;
    const int room = right - x;

    QRect rect;
    int height = kBottomPanelHeight;
    bool beside = false;
    if (room > margins) {
        Hint_Measure(text, rect);
        if (rect.width() > room)
            hint.Measure(room - margins, text, rect);
        // A word longer than the room stays whole and would reach further.
        beside = rect.width() <= room && rect.height() <= kBottomPanelHeight;
        if (beside)
            rect.translate(x, std::max(0, std::min(buttons.y() + 2, kBottomPanelHeight - rect.height())));
    }
    if (!beside) {
        const int first = w.MoveUpButton->x();
        const int last = link->isVisible() ? link->geometry().right() + 1 : panel->width() - kHintGap / 2;
        hint.Measure(std::max(last - first - margins, 1), text, rect);
        const int left = std::max(first, std::min(w.OutputPlayButton->x(), last - rect.width()));
        const int top = buttons.bottom() + 1 + kHintBand;
        rect.translate(left, top);
        height = top + rect.height() + kHintBand;
    }

    const bool grows = height > panel->height();
    if (panel->height() != height) {
        panel->setFixedHeight(height);
        w.layout()->activate();
    }
    // The list is shorter now: its selected row stays in sight.
    if (grows)
        w.FileListView->MakeSelectedVisible();
    hint.ShowAt(rect, text);
}

// Keeps the result hint in its place while it shows: placed again when the
// window's width changes, and the bottom panel back at its height once the
// hint is hidden (a click on it, Hint_Hide).
class ResultHintKeeper : public QObject {
public:
    ResultHintKeeper(kv_hint_window& hint, TfrmMain& w) : QObject(&hint), hint_(hint), w_(w), panel_(w.BottomPanel)
    {
        panel_->installEventFilter(this);
        hint_.installEventFilter(this);
    }

    ~ResultHintKeeper() override
    {
        if (panel_)
            panel_->removeEventFilter(this);
    }

    // The panel it keeps; another window's hint leaves it as it was.
    QWidget* Panel() const { return panel_; }
    void Release()
    {
        if (panel_ && panel_->height() != kBottomPanelHeight)
            panel_->setFixedHeight(kBottomPanelHeight);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == panel_ && event->type() == QEvent::Resize) {
            const auto* resize = static_cast<const QResizeEvent*>(event);
            // Placed once the window's layout has settled.
            if (resize->size().width() != resize->oldSize().width() && !hint_.isHidden())
                QMetaObject::invokeMethod(this, &ResultHintKeeper::Replace, Qt::QueuedConnection);
        } else if (watched == &hint_ && event->type() == QEvent::Hide && hint_.isHidden()) {
            // Hidden for good, not with the window.
            Release();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Replace()
    {
        if (panel_ && !hint_.isHidden() && hint_.parentWidget() == panel_)
            PlaceResultHint(w_, hint_, hint_.Text());
    }

    kv_hint_window& hint_;
    TfrmMain& w_;
    QPointer<QWidget> panel_;
};

// Shows the result hint in the bottom panel, where PlaceResultHint puts it;
// it follows the window until it is hidden.
void ShowResultHint(const QString& text, TfrmMain& w)
{
    if (text.isEmpty())
        return;
    kv_hint_window* hint = Hint_Window_Get(true);
    ResultHintKeeper* keeper = nullptr;
    for (QObject* child : hint->children())
        if (auto* found = dynamic_cast<ResultHintKeeper*>(child))
            keeper = found;
    if (keeper && keeper->Panel() != w.BottomPanel) {
        keeper->Release();
        delete keeper;
        keeper = nullptr;
    }
    // Changing the parent hides a widget: only when it changes.
    if (hint->parentWidget() != w.BottomPanel)
        hint->setParent(w.BottomPanel);
    hint->SetHideTime(0);
    if (!keeper)
        new ResultHintKeeper(*hint, w);
    PlaceResultHint(w, *hint, text);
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

void TfrmMain::ProgressEnd(bool broken_off, bool failures, bool unchecked)
{
    ElapsedTime = Predictor->GetElapsed();
    chkShutDown->hide();
    actHideProgress->setVisible(true);
    btnHideProgress->show();
    const batch_end end =
        EndOfBatch(AbortRequest, Percent, broken_off, Files && AnyLeftByStop(*Files), failures, unchecked);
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

void TfrmMain::ShowBatchResult(const std::vector<failed_file>& failed, const std::vector<failed_file>& unchecked)
{
    const batch_result result =
        PlanBatchResult(FilesDone, BatchState, ElapsedTime, Settings->PlaySound(), Settings->AutoExplore(),
                        AnyConverted(*Files), actOutputExplore->toolTip(), actOutputPlay->toolTip());
    HighlightOutputButtons(result.highlight);
    // Beside the output buttons; it stays until the next batch, "Hide This
    // Panel" or a click on it.
    ShowResultHint(result.hint, *this);
    if (result.play_sound)
        Sound_Play(QString::fromStdString(ProgramFolder) + Text(main_texts::kDoneSound));
    if (result.explore)
        ExploreOutput(false);
    // The files kept without their check follow the failed ones, in the
    // same box; alone they are a warning.
    const QString not_checked = FileListMessageText(Text(main_texts::kNotCheckedList), unchecked);
    if (failed.empty()) {
        if (!not_checked.isEmpty())
            Msg_Warning(not_checked);
        return;
    }
    QString closing = DiskFull ? Text(main_texts::kDiskFullStopped) : QString();
    if (!not_checked.isEmpty())
        closing += (closing.isEmpty() ? "" : "\r\n\r\n") + not_checked;
    ShowFileListMessage(Text(main_texts::kErrorConverting), failed, closing);
}
