#include "GuiListView.h"

#include "Gui_Controls_Helpers.h"

#include <QAbstractTableModel>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>
#include <bit>

// The rows as the view sees them: the owner's rows, or the two lines of the
// empty text. Display texts and images come from the owner through the
// view's per-generation cache; every other role is answered without it.
class KalvListModel : public QAbstractTableModel {
public:
    explicit KalvListModel(KalvListView* view) : QAbstractTableModel(view), view_(view) {}

    struct Column {
        QString caption;
        Qt::Alignment alignment;
    };

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : items_; }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(columns_.size());
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        switch (role) {
        case Qt::DisplayRole:
            return Text(index.row(), index.column());
        case Qt::DecorationRole:
            return Image(index.row(), index.column());
        case Qt::TextAlignmentRole:
            return Alignment(index.column());
        case Qt::ToolTipRole:
            return Hint(index.row());
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(columns_.size()))
            return {};
        if (role == Qt::DisplayRole)
            return columns_[section].caption;
        if (role == Qt::TextAlignmentRole)
            return Alignment(section);
        return {};
    }

    int AddColumn(const QString& caption, Qt::Alignment alignment)
    {
        const int at = static_cast<int>(columns_.size());
        beginInsertColumns({}, at, at);
        columns_.push_back({caption, alignment});
        endInsertColumns();
        return at;
    }

    void SetItemCount(int items)
    {
        beginResetModel();
        items_ = items;
        endResetModel();
    }

private:
    QVariant Alignment(int col) const
    {
        const Qt::Alignment horizontal = columns_[col].alignment & Qt::AlignHorizontal_Mask;
        return QVariant::fromValue(horizontal | Qt::AlignVCenter);
    }

    QVariant Hint(int row) const
    {
        if (view_->row_count_ == 0)
            return {};
        const KalvListViewData* d = view_->RowData(row);
        if (d == nullptr || d->Hint.isEmpty())
            return {};
        return d->Hint;
    }

    QString Text(int row, int col) const
    {
        if (view_->row_count_ == 0) {
            // Two lines: a blank one, then the text indented.
            if (row == 1 && col == 0 && view_->has_empty_text_)
                return QStringLiteral("   ") + view_->empty_text_;
            return {};
        }
        const KalvListViewData* d = view_->RowData(row);
        if (d == nullptr)
            return {};
        if (col == 0)
            return Visible(d->Caption);
        return col - 1 < d->SubItems.size() ? Visible(d->SubItems[col - 1]) : QString();
    }

    // A row has one line: line feeds, tabs and other control characters (a
    // Linux file name may hold them) show as the replacement sign, so the
    // rest of the text stays in view.
    static QString Visible(const QString& text)
    {
        const auto control = [](QChar c) { return c.unicode() < 0x20; };
        if (std::none_of(text.cbegin(), text.cend(), control))
            return text;
        QString shown = text;
        for (QChar& c : shown) {
            if (control(c))
                c = QChar::ReplacementCharacter;
        }
        return shown;
    }

    QVariant Image(int row, int col) const
    {
        if (col != 0 || view_->row_count_ == 0)
            return {};
        const KalvListViewData* d = view_->RowData(row);
        if (d == nullptr || d->ImageIndex < 0 || d->ImageIndex >= view_->images_.size())
            return {};
        return view_->images_[d->ImageIndex];
    }

    KalvListView* view_;
    std::vector<Column> columns_;
    int items_ = 0;
};

// Every row has the height of a line of text with an image beside it, worked
// out without asking the owner for a row. Only fitting a column to its
// contents measures the rows' own texts.
class KalvListDelegate : public QStyledItemDelegate {
public:
    explicit KalvListDelegate(KalvListView* view) : QStyledItemDelegate(view), view_(view) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (view_->measuring_)
            return QStyledItemDelegate::sizeHint(option, index);
        QStyleOptionViewItem opt = option;
        opt.features |= QStyleOptionViewItem::HasDisplay;
        opt.text = QStringLiteral("Xg");
        if (!view_->images_.isEmpty())
            opt.features |= QStyleOptionViewItem::HasDecoration;
        const QWidget* widget = opt.widget;
        const QStyle* style = widget != nullptr ? widget->style() : nullptr;
        if (style == nullptr)
            return QStyledItemDelegate::sizeHint(option, {});
        return style->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), widget);
    }

    // The selected rows of a list without the keyboard focus stand in a
    // pale tint of the highlight with the ordinary text colour: the full
    // highlight shows where the keys go.
    //
    // A disabled list (the batch runs) still shows the statuses the user
    // watches: its text is greyed only as far as it stays readable on the
    // rows and on the selected one.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool enabled = option.state & QStyle::State_Enabled;
        if (enabled && (!(option.state & QStyle::State_Selected) || view_->hasFocus())) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        const QColor selection = KalvListView::UnfocusedSelection(option.palette);
        QColor text = option.palette.color(QPalette::Text);
        if (!enabled)
            text = Readable_Color(text, option.palette.color(QPalette::Active, QPalette::Text),
                                  {option.palette.color(QPalette::Base), selection});
        opt.palette.setColor(QPalette::Highlight, selection);
        opt.palette.setColor(QPalette::HighlightedText, text);
        opt.palette.setColor(QPalette::Text, text);
        QStyledItemDelegate::paint(painter, opt, index);
    }

private:
    const KalvListView* view_;
};

// The column titles. A title wider than its column ends in "…" and shows
// whole in a tool tip. The titles keep their colours when the list is
// disabled: an empty list still names its columns.
class KalvHeaderView : public QHeaderView {
public:
    explicit KalvHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
    {
        setTextElideMode(Qt::ElideNone);
    }

    QString Title(int logical) const
    {
        return model() != nullptr ? model()->headerData(logical, orientation()).toString() : QString();
    }

    // The title as its column shows it.
    QString ShownTitle(int logical) const
    {
        QStyleOptionHeaderV2 opt;
        initStyleOption(&opt);
        QHeaderView::initStyleOptionForIndex(&opt, logical);
        return Elided(opt, logical);
    }

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logical) const override
    {
        QHeaderView::initStyleOptionForIndex(option, logical);
        option->text = Elided(*option, logical);
        option->state |= QStyle::State_Enabled;
        option->palette.setCurrentColorGroup(isActiveWindow() ? QPalette::Active : QPalette::Inactive);
    }

    bool viewportEvent(QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip)
            return QHeaderView::viewportEvent(event);
        const auto* help = static_cast<QHelpEvent*>(event);
        const int logical = logicalIndexAt(help->pos());
        const QString title = logical >= 0 ? Title(logical) : QString();
        if (logical >= 0 && ShownTitle(logical) != title) {
            const QRect section(sectionViewportPosition(logical), 0, sectionSize(logical), viewport()->height());
            QToolTip::showText(help->globalPos(), title, viewport(), section);
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }

private:
    // The text of `option` cut to the width its label gets in the section.
    QString Elided(const QStyleOptionHeader& option, int logical) const
    {
        QStyleOptionHeader opt = option;
        opt.rect = QRect(sectionViewportPosition(logical), 0, sectionSize(logical), height());
        const QRect label = style()->subElementRect(QStyle::SE_HeaderLabel, &opt, this);
        return opt.fontMetrics.elidedText(Title(logical), Qt::ElideRight, std::max(0, label.width()));
    }
};

namespace {

// Keeps the view from painting between two steps of a change.
class UpdatesOff {
public:
    explicit UpdatesOff(QWidget* w) : w_(w), was_(w->updatesEnabled()) { w_->setUpdatesEnabled(false); }
    ~UpdatesOff() { w_->setUpdatesEnabled(was_); }
    UpdatesOff(const UpdatesOff&) = delete;
    UpdatesOff& operator=(const UpdatesOff&) = delete;

private:
    QWidget* w_;
    bool was_;
};

} // namespace

KalvListView::KalvListView(QWidget* parent) : QTreeView(parent), model_(new KalvListModel(this)), cache_(64)
{
    setHeader(new KalvHeaderView(this));
    setModel(model_);
    setItemDelegate(new KalvListDelegate(this));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setSortingEnabled(false);
    setDragEnabled(false);
    header()->setSectionsClickable(false);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    header()->setMinimumSectionSize(0);
    // Fitting a column (a double click on its edge) looks at the rows in view.
    header()->setResizeContentsPrecision(0);
    UpdateItemCount();
}

KalvListView::~KalvListView() = default;

int KalvListView::AddColumn(const QString& caption, int width, Qt::Alignment alignment)
{
    const int index = model_->AddColumn(caption, alignment);
    SetColumnWidth(index, width);
    return index;
}

void KalvListView::SetColumnWidth(int index, int width)
{
    if (index < 0 || index >= ColumnCount())
        return;
    header()->resizeSection(index, std::max(0, width));
}

int KalvListView::ColumnCount() const
{
    return model_->columnCount();
}

QString KalvListView::ShownColumnTitle(int index) const
{
    if (index < 0 || index >= ColumnCount())
        return {};
    return static_cast<const KalvHeaderView*>(header())->ShownTitle(index);
}

void KalvListView::SetImages(const QList<QIcon>& images)
{
    images_ = images;
    // The row height allows for an image now.
    scheduleDelayedItemsLayout();
    Invalidate();
}

void KalvListView::SetRowCount(int count)
{
    count = std::max(0, count);
    if (count == row_count_)
        return;
    row_count_ = count;
    UpdateItemCount();
}

int KalvListView::GetRowCount() const
{
    return row_count_;
}

void KalvListView::SetEmptyText(const QString& text)
{
    empty_text_ = text;
    has_empty_text_ = !text.isEmpty();
    UpdateItemCount();
}

QString KalvListView::GetEmptyText() const
{
    return empty_text_;
}

void KalvListView::UpdateItemCount()
{
    // Never in the middle of a row request: the count follows once it is over.
    if (asking_) {
        QMetaObject::invokeMethod(this, &KalvListView::UpdateItemCount, Qt::QueuedConnection);
        return;
    }
    {
        UpdatesOff guard(this);
        const int before = ItemIndex();
        const int items = row_count_ > 0 ? row_count_ : (has_empty_text_ ? 2 : 0);
        NewGeneration();
        // The reset drops the selection without telling anyone.
        model_->SetItemCount(items);
        const int index = std::min(before, items - 1);
        // The text takes the whole width of the view.
        if (row_count_ == 0 && has_empty_text_)
            setFirstColumnSpanned(1, QModelIndex(), true);
        if (index >= 0) {
            SetItemIndex(index);
        } else {
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
            // The owner must hear that the selected row went away.
            if (before >= 0)
                DoSelectionChanged();
        }
    }
    // The scroll bar follows the new count now: left to the next paint, it
    // would change while the rows are painted and keep its old look on
    // screen until something else is painted.
    executeDelayedItemsLayout();
}

void KalvListView::SetRangeFill(bool on)
{
    if (on == range_fill_)
        return;
    range_fill_ = on;
    if (on)
        FillSelectionRange();
}

bool KalvListView::GetRangeFill() const
{
    return range_fill_;
}

void KalvListView::SetMultiSelect(bool on)
{
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool KalvListView::GetMultiSelect() const
{
    return selectionMode() != QAbstractItemView::SingleSelection;
}

int KalvListView::ItemIndex() const
{
    const QItemSelectionModel* sm = selectionModel();
    if (sm == nullptr)
        return -1;
    int lowest = -1;
    for (const QItemSelectionRange& r : sm->selection()) {
        if (r.isValid() && (lowest < 0 || r.top() < lowest))
            lowest = r.top();
    }
    return lowest;
}

void KalvListView::SetItemIndex(int row)
{
    QItemSelectionModel* sm = selectionModel();
    if (row < 0 || row >= model_->rowCount()) {
        sm->clearSelection();
        sm->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    sm->setCurrentIndex(model_->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int KalvListView::EnsureSelection()
{
    const int index = ItemIndex();
    if (index >= 0)
        return index;
    if (row_count_ <= 0)
        return -1;
    SetItemIndex(0);
    return 0;
}

void KalvListView::FocusList()
{
    if (!isVisible() || !isEnabled() || hasFocus())
        return;
    setFocus(Qt::OtherFocusReason);
}

void KalvListView::MakeSelectedVisible()
{
    const int index = ItemIndex();
    if (index < 0)
        return;
    scrollTo(model_->index(index, 0), QAbstractItemView::EnsureVisible);
}

void KalvListView::GetSelectionRange(int& first, int& span) const
{
    first = -1;
    int last = -1;
    for (const QItemSelectionRange& r : selectionModel()->selection()) {
        if (!r.isValid())
            continue;
        if (first < 0 || r.top() < first)
            first = r.top();
        last = std::max(last, r.bottom());
    }
    if (first >= 0)
        span = last - first + 1;
}

void KalvListView::FillSelectionRange()
{
    // Selecting the range reports a selection change, which would fill again.
    if (filling_)
        return;
    int first = -1;
    int span = 0;
    GetSelectionRange(first, span);
    if (first < 0 || span <= 1)
        return;
    const QScopedValueRollback filling(filling_, true);
    SelectRows(first, first + span - 1);
}

bool KalvListView::IsRowSelected(int row) const
{
    if (row < 0 || row >= model_->rowCount())
        return false;
    return selectionModel()->isRowSelected(row, QModelIndex());
}

std::vector<int> KalvListView::SelectedRows() const
{
    std::vector<int> rows;
    for (const QItemSelectionRange& r : selectionModel()->selection()) {
        if (!r.isValid())
            continue;
        for (int row = r.top(); row <= r.bottom(); ++row)
            rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void KalvListView::SetSelectedRows(const std::vector<int>& rows)
{
    std::vector<int> sorted;
    const int items = model_->rowCount();
    for (int r : rows) {
        if (r >= 0 && r < items)
            sorted.push_back(r);
    }
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    if (!GetMultiSelect() && sorted.size() > 1)
        sorted.erase(sorted.begin() + 1, sorted.end());

    QItemSelection selection;
    const int last_col = std::max(0, ColumnCount() - 1);
    for (size_t i = 0; i < sorted.size();) {
        size_t j = i;
        while (j + 1 < sorted.size() && sorted[j + 1] == sorted[j] + 1)
            ++j;
        selection.select(model_->index(sorted[i], 0), model_->index(sorted[j], last_col));
        i = j + 1;
    }
    QItemSelectionModel* sm = selectionModel();
    if (sorted.empty()) {
        SetItemIndex(-1);
        return;
    }
    sm->setCurrentIndex(model_->index(sorted.front(), 0), QItemSelectionModel::NoUpdate);
    sm->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void KalvListView::DoSelectionChanged()
{
    if (OnSelectionChanged)
        OnSelectionChanged(this);
}

void KalvListView::Invalidate()
{
    NewGeneration();
    viewport()->update();
}

void KalvListView::InvalidateRows(int first, int last)
{
    first = std::max(first, 0);
    last = std::min(last, model_->rowCount() - 1);
    if (first > last)
        return;
    NewGeneration();
    const QRect top = visualRect(model_->index(first, 0));
    const QRect bottom = visualRect(model_->index(last, 0));
    if (top.isEmpty() || bottom.isEmpty()) {
        viewport()->update();
        return;
    }
    // Whole rows across the viewport: the selection's look spans every column.
    viewport()->update(QRect(0, top.top(), viewport()->width(), bottom.bottom() - top.top() + 1));
}

int KalvListView::sizeHintForColumn(int column) const
{
    // Measured from the owner's current texts.
    ++generation_;
    const QScopedValueRollback measuring(measuring_, true);
    return QTreeView::sizeHintForColumn(column);
}

void KalvListView::keyboardSearch(const QString&)
{
    // Typing does not jump to a row.
}

void KalvListView::paintEvent(QPaintEvent* event)
{
    NewGeneration();
    executeDelayedItemsLayout();
    // Room in the cache for every row that fits in the view.
    const int row_height = model_->rowCount() > 0 ? std::max(1, rowHeight(model_->index(0, 0))) : 1;
    const size_t need = std::bit_ceil(static_cast<size_t>(2 * (viewport()->height() / row_height + 2)));
    if (need > cache_.size())
        cache_.resize(need);
    QTreeView::paintEvent(event);
}

void KalvListView::keyPressEvent(QKeyEvent* event)
{
    // Shift+F10 asks for the context menu as the menu key does: at the
    // current row.
    if (event->key() == Qt::Key_F10 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
        const QPoint at = inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, mapToGlobal(at), event->modifiers());
        QCoreApplication::sendEvent(this, &menu);
        event->accept();
        return;
    }
    const int before = ItemIndex();
    QTreeView::keyPressEvent(event);
    // A moved selection has been reported already.
    if (ItemIndex() == before)
        DoSelectionChanged();
}

void KalvListView::focusInEvent(QFocusEvent* event)
{
    QTreeView::focusInEvent(event);
    update();
    viewport()->update();
}

void KalvListView::focusOutEvent(QFocusEvent* event)
{
    QTreeView::focusOutEvent(event);
    update();
    viewport()->update();
}

bool KalvListView::event(QEvent* event)
{
    const bool done = QTreeView::event(event);
    // The frame around the rows shows the focus too, also with no rows.
    if (event->type() == QEvent::Paint && hasFocus() && frameWidth() > 0) {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Highlight));
        painter.drawRect(frameRect().adjusted(0, 0, -1, -1));
    }
    return done;
}

QColor KalvListView::UnfocusedSelection(const QPalette& palette)
{
    const QColor base = palette.color(QPalette::Base);
    const QColor high = palette.color(QPalette::Highlight);
    const auto mix = [](int a, int b) { return (a * 65 + b * 35) / 100; };
    return QColor(mix(base.red(), high.red()), mix(base.green(), high.green()), mix(base.blue(), high.blue()));
}

void KalvListView::mousePressEvent(QMouseEvent* event)
{
    const int before = ItemIndex();
    QTreeView::mousePressEvent(event);
    // A press on the empty area below the rows selects the first row.
    if (ItemIndex() < 0 && row_count_ > 0)
        EnsureSelection();
    if (OnMouseDown) {
        const QPoint p = event->position().toPoint();
        OnMouseDown(this, event->button(), event->modifiers(), p.x(), p.y());
    }
    if (ItemIndex() == before)
        DoSelectionChanged();
}

void KalvListView::mouseReleaseEvent(QMouseEvent* event)
{
    // A release on the empty area clears the selection, which the first row
    // then takes again: the owner hears only of the net change.
    const QItemSelection before = selectionModel()->selection();
    ++quiet_;
    QTreeView::mouseReleaseEvent(event);
    if (ItemIndex() < 0 && row_count_ > 0)
        EnsureSelection();
    --quiet_;
    if (selectionModel()->selection() != before)
        DoSelectionChanged();
}

void KalvListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeView::mouseDoubleClickEvent(event);
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid() && at.row() < row_count_ && event->button() == Qt::LeftButton && OnDblClick)
        OnDblClick(this);
}

void KalvListView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTreeView::selectionChanged(selected, deselected);
    if (quiet_ == 0)
        DoSelectionChanged();
    if (range_fill_)
        FillSelectionRange();
}

const KalvListViewData* KalvListView::RowData(int row)
{
    if (row < 0 || row >= row_count_ || row >= model_->rowCount())
        return nullptr;
    CacheSlot& slot = cache_[static_cast<size_t>(row) & (cache_.size() - 1)];
    if (slot.row == row && slot.generation == generation_)
        return &slot.data;
    if (!OnRowData || asking_)
        return nullptr;
    slot.row = -1;
    slot.data.Index = row;
    slot.data.ImageIndex = -1;
    slot.data.Caption.clear();
    slot.data.SubItems.clear();
    {
        const QScopedValueRollback asking(asking_, true);
        OnRowData(this, slot.data);
    }
    slot.row = row;
    slot.generation = generation_;
    return &slot.data;
}

void KalvListView::NewGeneration()
{
    ++generation_;
}

void KalvListView::SelectRows(int first, int last)
{
    const int last_col = std::max(0, ColumnCount() - 1);
    const QItemSelection range(model_->index(first, 0), model_->index(last, last_col));
    selectionModel()->select(range, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}
