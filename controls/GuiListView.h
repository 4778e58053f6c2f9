// Owner-data report list view: it holds no items of its own, only a row
// count. Each row is asked from the owner through OnRowData when it is
// painted, so every repaint shows the owner's current data and rows out of
// view are never asked for.
#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTreeView>

#include <cstdint>
#include <functional>
#include <vector>

class KalvListView;
class KalvListModel;
class KalvListDelegate;

// One row as the owner fills it. The view sets Index and hands the record
// over with ImageIndex -1, Caption empty and SubItems empty; the owner sets
// the image and the caption and appends one text per further column. Texts
// are shown as plain text on one line: a control character in them shows as
// the replacement sign.
struct KalvListViewData {
    int32_t Index = 0;
    int32_t ImageIndex = -1;
    QString Caption;
    QStringList SubItems;
    QString Hint; // the row's tool tip; empty: none
};

class KalvListView : public QTreeView {
    Q_OBJECT

public:
    explicit KalvListView(QWidget* parent = nullptr);
    ~KalvListView() override;

    // Fills one row on request. It runs inside painting and must not pump the
    // message loop; a row count that it changes reaches the view after the
    // paint.
    std::function<void(KalvListView* sender, KalvListViewData& row)> OnRowData;
    // Told after every change of the selection (deselections included), and
    // after a key press or a mouse press that left the selected index as it was.
    std::function<void(KalvListView* sender)> OnSelectionChanged;
    // Told on every mouse press after the view has handled it, so that the
    // row under a right click is already selected; x and y are viewport
    // coordinates.
    std::function<void(KalvListView* sender, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y)>
        OnMouseDown;
    // A double click on a row (not on the empty area below the rows).
    std::function<void(KalvListView* sender)> OnDblClick;

    // Appends a report column; returns its index.
    int AddColumn(const QString& caption, int width, Qt::Alignment alignment = Qt::AlignLeft);
    void SetColumnWidth(int index, int width);
    int ColumnCount() const;
    // The column's title as its header shows it: cut with "…" when it does
    // not fit; the whole title is then the header's tool tip there.
    QString ShownColumnTitle(int index) const;

    // Row images by ImageIndex; an index outside the list shows no image.
    void SetImages(const QList<QIcon>& images);

    // A negative count is taken as 0; an unchanged count does nothing.
    void SetRowCount(int count);
    int GetRowCount() const;

    // Shown, indented on the second line, while there are no rows.
    void SetEmptyText(const QString& text);
    QString GetEmptyText() const;

    // Pushes the row count to the view; only the selected index survives,
    // limited to the last row.
    void UpdateItemCount();

    // Widens every selection to the rows between its first and last row.
    void SetRangeFill(bool on);
    bool GetRangeFill() const;

    // Multiple selection (off after construction).
    void SetMultiSelect(bool on);
    bool GetMultiSelect() const;

    // The lowest selected row, or -1. Setting it selects that row alone;
    // -1 clears the selection.
    int ItemIndex() const;
    void SetItemIndex(int row);

    // Selects row 0 when nothing is selected and there are rows; returns the
    // selected index (-1 with no rows).
    int EnsureSelection();
    void FocusList();
    void MakeSelectedVisible();

    // first := -1 with nothing selected (span is then left as it is), else the
    // lowest selected row and span := highest - lowest + 1.
    void GetSelectionRange(int& first, int& span) const;
    void FillSelectionRange();

    bool IsRowSelected(int row) const;
    // Selected rows in ascending order.
    std::vector<int> SelectedRows() const;
    // Replaces the selection with these rows (out-of-range rows are skipped;
    // only the lowest without multiple selection), reported once; the lowest
    // becomes the current row.
    void SetSelectedRows(const std::vector<int>& rows);

    void DoSelectionChanged();

    // Repaints the rows, asking the owner again.
    void Invalidate();
    // Repaints rows first..last only (limited to the rows there are), asking
    // the owner again for them: for an owner that knows which rows changed.
    void InvalidateRows(int first, int last);

    // The colour of selected rows while the list does not have the keyboard
    // focus: a pale tint of the highlight over the rows' background.
    static QColor UnfocusedSelection(const QPalette& palette);

    void keyboardSearch(const QString& search) override;
    int sizeHintForColumn(int column) const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    friend class KalvListModel;
    friend class KalvListDelegate;

    // The owner is asked for a row at most once per generation: painting,
    // Invalidate and count changes start a new one.
    struct CacheSlot {
        int row = -1;
        uint64_t generation = 0;
        KalvListViewData data;
    };

    const KalvListViewData* RowData(int row);
    void NewGeneration();
    void SelectRows(int first, int last);
    using QTreeView::setModel;

    KalvListModel* model_;
    int row_count_ = 0;
    QString empty_text_;
    bool has_empty_text_ = false;
    bool range_fill_ = false;
    bool filling_ = false;
    bool asking_ = false;
    int quiet_ = 0;
    mutable bool measuring_ = false;
    mutable uint64_t generation_ = 1;
    std::vector<CacheSlot> cache_;
    QList<QIcon> images_;
};
