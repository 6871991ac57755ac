// The list view (a table of rows with an icon in column 0) and image lists.
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableWidget>

#include "ui/detail/ui_internal.h"

// Backs the list control and image list classes with a QTableWidget. The CListCtrl methods fetch
// the table through View() and check row and column numbers before touching cells; a missing table
// gives a failure or empty result. Rows, texts, tooltips and image numbers live in the table's
// items, and selection and focus live in its selection model, so the control keeps no second copy.
// Image numbers resolve against icons copied from a CImageList by SetImageList. In the other
// direction, the widget turns mouse and key events into notification codes and passes them to
// RouteNotify. Columns must exist before rows can be inserted.
struct ImageListData {
    int cx = 16;
    int cy = 16;
    COLORREF bk = RGB(255, 255, 255);
    std::vector<QIcon> images;
};

namespace {
// Item data slot in column 0 that holds the image number. The number is kept apart from the icon
// so that the icon can be looked up again when the image list changes.
constexpr int kImageRole = Qt::UserRole + 1;

// Maps a Qt key to the virtual key code sent with LVN_KEYDOWN. A result of 0 means the key has no
// mapping here, and keyPressEvent then sends no notification.
UINT VirtualKey(int key, const QString& text)
{
    switch (key) {
        case Qt::Key_Delete:
            return VK_DELETE;
        case Qt::Key_Up:
            return VK_UP;
        case Qt::Key_Down:
            return VK_DOWN;
        case Qt::Key_Left:
            return 0x25;
        case Qt::Key_Right:
            return 0x27;
        case Qt::Key_Home:
            return 0x24;
        case Qt::Key_End:
            return 0x23;
        case Qt::Key_PageUp:
            return 0x21;
        case Qt::Key_PageDown:
            return 0x22;
        case Qt::Key_Insert:
            return 0x2D;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return VK_RETURN;
        case Qt::Key_Escape:
            return VK_ESCAPE;
        case Qt::Key_Space:
            return VK_SPACE;
        case Qt::Key_Backspace:
            return 0x08;
        case Qt::Key_Tab:
            return 0x09;
        default:
            break;
    }
    // Letters, digits and function keys are contiguous in both numberings, so an offset is enough:
    // Key_C is Key_A + 2 and gives 'A' + 2 = 'C', and Key_F3 gives VK_F1 + 2. Qt reports the same
    // key for a lower-case and an upper-case letter.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<UINT>('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<UINT>('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return static_cast<UINT>(VK_F1 + (key - Qt::Key_F1));
    (void)text;
    return 0;
}

// The table behind a CListCtrl. It has no Q_OBJECT macro, so code that needs the type uses
// dynamic_cast, as View() does, and not qobject_cast.
class ListViewWidget final : public QTableWidget {
public:
    explicit ListViewWidget(QWidget* parent) : QTableWidget(parent)
    {
        setColumnCount(0);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setShowGrid(false);
        setWordWrap(false);
        // Tab moves the focus on to the next control instead of stepping through the cells.
        setTabKeyNavigation(false);
        verticalHeader()->hide();
        horizontalHeader()->setSectionsClickable(false);
        horizontalHeader()->setHighlightSections(false);
        horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        horizontalHeader()->setStretchLastSection(false);
        horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        // Columns keep the width the program asks for, however narrow (the icon column is 20).
        horizontalHeader()->setMinimumSectionSize(1);
        setIconSize(QSize(16, 16));
        UpdateRowHeight();
    }

    // The view's own copies of the icons, indexed by image number. Icons added to the source
    // CImageList later do not show up until SetImageList is called again.
    std::vector<QIcon> images;

    // Fits the row height to the taller of text and icon, so it must run again after the icon size
    // changes. With a font height of 14 and 16-pixel icons it takes max(16, 17) = 17.
    void UpdateRowHeight()
    {
        int h = std::max(fontMetrics().height() + 2, iconSize().height() + 1);
        // The header's own minimum might be larger than h, so it is lowered before the size is
        // set.
        verticalHeader()->setMinimumSectionSize(1);
        verticalHeader()->setDefaultSectionSize(h);
    }

    // Sets the cell's icon from its stored image number. A missing number, a negative one or one
    // past the end of `images` gives an empty icon; the stored number itself stays unchanged.
    void ApplyImage(QTableWidgetItem* item)
    {
        int image = item->data(kImageRole).isValid() ? item->data(kImageRole).toInt() : -1;
        item->setIcon(image >= 0 && image < static_cast<int>(images.size()) ? images[size_t(image)] : QIcon());
    }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        QModelIndex index = indexAt(e->position().toPoint());
        // The base class is not called here, so it starts no selection of its own. The release
        // that follows is still reported, with iItem -1, and its handler already sees the
        // selection cleared.
        if (!index.isValid()) {
            // Clicking empty space leaves no row selected, as the list view does.
            clearSelection();
            return;
        }
        QTableWidget::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // The base class finishes its own handling first, so the program's handler runs last.
        // Nothing in the widget is touched after Notify, which matters if the handler destroys the
        // view.
        QTableWidget::mouseReleaseEvent(e);
        if (e->button() == Qt::LeftButton || e->button() == Qt::RightButton)
            Notify(e, e->button() == Qt::LeftButton ? NM_CLICK : NM_RCLICK);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        QTableWidget::mouseDoubleClickEvent(e);
        // Qt sends a release after a double click too, so the program gets NM_CLICK, NM_DBLCLK and
        // then NM_CLICK again.
        if (e->button() == Qt::LeftButton) Notify(e, NM_DBLCLK);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        NMLVKEYDOWN key;
        key.wVKey = static_cast<WORD>(VirtualKey(e->key(), e->text()));
        // The notification handler may destroy this view, for instance by closing its dialog. The
        // QPointer becomes null in that case and the method leaves without touching any member.
        QPointer<ListViewWidget> self(this);
        if (key.wVKey) RouteNotify(this, LVN_KEYDOWN, &key.hdr);
        if (!self) return;
        // Enter and Escape belong to the dialog.
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) {
            // The program has already had its LVN_KEYDOWN for these keys. Ignoring the event lets
            // Qt pass it on to the parent widget.
            e->ignore();
            return;
        }
        QTableWidget::keyPressEvent(e);
    }
    // Accepting the event keeps it from travelling to the parent. A right click reaches the
    // program as NM_RCLICK on release instead.
    void contextMenuEvent(QContextMenuEvent* e) override { e->accept(); }

private:
    // Reports the cell under the pointer at the time of this event, which after a drag can differ
    // from the cell that was pressed. Outside all cells iItem is -1 and iSubItem 0.
    void Notify(QMouseEvent* e, int code)
    {
        NMITEMACTIVATE info;
        QPoint p = e->position().toPoint();
        QModelIndex index = indexAt(p);
        info.iItem = index.isValid() ? index.row() : -1;
        info.iSubItem = index.isValid() ? index.column() : 0;
        info.ptAction = POINT{p.x(), p.y()};
        RouteNotify(this, code, &info.hdr);
    }
};

// Returns null when the window has no widget or its widget is not a ListViewWidget. The CListCtrl
// methods rely on this as their test for a usable view.
ListViewWidget* View(const CWnd* w)
{
    return dynamic_cast<ListViewWidget*>(w->GetWidget());
}

// Returns the item of a cell, which is null for a cell that was never filled unless `create` is
// set. The caller must have checked row and column. The table owns a new item once setItem has
// taken it.
QTableWidgetItem* Cell(ListViewWidget* v, int row, int column, bool create)
{
    QTableWidgetItem* item = v->item(row, column);
    if (!item && create) {
        item = new QTableWidgetItem();
        // Leaves out the editable flag, so the user can select the cell but not change its text.
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        v->setItem(row, column, item);
    }
    return item;
}
}  // namespace

QWidget* CreateListViewWidget(QWidget* parent)
{
    return new ListViewWidget(parent);
}

// --- CImageList ---------------------------------------------------------------------------

CImageList::CImageList() = default;
// Defined in this file because destroying m_data needs the complete ImageListData type.
CImageList::~CImageList() = default;

// Starts an empty list and drops icons from an earlier Create. `initial` only reserves space and
// does not change the image count.
BOOL CImageList::Create(int cx, int cy, UINT, int initial, int)
{
    m_data = std::make_unique<ImageListData>();
    m_data->cx = cx;
    m_data->cy = cy;
    // A negative count would turn into a huge size_t, so it is raised to 0 first.
    m_data->images.reserve(static_cast<size_t>(std::max(initial, 0)));
    return TRUE;
}

// Returns the new icon's index, which is the image number InsertItem and SetItemImage expect, or
// -1 before Create or for a null icon. The first icon gets 0.
int CImageList::Add(HICON icon)
{
    if (!m_data || !icon) return -1;
    m_data->images.push_back(IconOf(icon));
    return static_cast<int>(m_data->images.size()) - 1;
}

int CImageList::GetImageCount() const
{
    return m_data ? static_cast<int>(m_data->images.size()) : 0;
}

// Returns the previous colour. The 0 returned before Create is also the value of black, so it
// cannot serve as an error test.
COLORREF CImageList::SetBkColor(COLORREF colour)
{
    if (!m_data) return 0;
    COLORREF old = m_data->bk;
    m_data->bk = colour;
    return old;
}

// Views that were given this list keep showing their icons, since SetImageList copied them. TRUE
// only when there was a list to delete.
BOOL CImageList::DeleteImageList()
{
    bool had = m_data != nullptr;
    m_data.reset();
    return had ? TRUE : FALSE;
}

BOOL CImageList::GetImageSize(int* cx, int* cy) const
{
    if (!m_data) return FALSE;
    if (cx) *cx = m_data->cx;
    if (cy) *cy = m_data->cy;
    return TRUE;
}

// --- CListCtrl ----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

int CListCtrl::InsertColumn(int column, const std::string& heading, int format, int width, int)
{
    ListViewWidget* v = View(this);
    if (!v) return -1;
    int count = v->columnCount();
    // A position out of range appends: with 3 columns, both -1 and 7 become 3. The position really
    // used is returned.
    if (column < 0 || column > count) column = count;
    v->insertColumn(column);
    auto* header = new QTableWidgetItem(QString::fromStdString(heading));
    Qt::Alignment align = format == LVCFMT_RIGHT    ? Qt::AlignRight
                          : format == LVCFMT_CENTER ? Qt::AlignHCenter
                                                    : Qt::AlignLeft;
    header->setTextAlignment(align | Qt::AlignVCenter);
    // The horizontal alignment is kept on the header item, because SetItemText reads it back for
    // each cell it writes in this column.
    header->setData(Qt::UserRole, static_cast<int>(align));
    v->setHorizontalHeaderItem(column, header);
    // A negative width asks for a column as wide as its heading, plus 12 pixels.
    if (width < 0) width = v->fontMetrics().horizontalAdvance(QString::fromStdString(heading)) + 12;
    v->setColumnWidth(column, width);
    return column;
}

BOOL CListCtrl::DeleteColumn(int column)
{
    ListViewWidget* v = View(this);
    if (!v || column < 0 || column >= v->columnCount()) return FALSE;
    v->removeColumn(column);
    return TRUE;
}

int CListCtrl::GetColumnWidth(int column) const
{
    ListViewWidget* v = View(this);
    return v && column >= 0 && column < v->columnCount() ? v->columnWidth(column) : 0;
}

BOOL CListCtrl::SetColumnWidth(int column, int width)
{
    ListViewWidget* v = View(this);
    if (!v || column < 0 || column >= v->columnCount()) return FALSE;
    v->setColumnWidth(column, width);
    return TRUE;
}

int CListCtrl::GetColumnCount() const
{
    ListViewWidget* v = View(this);
    return v ? v->columnCount() : 0;
}

// Inserts a row and returns its index; a position out of range appends. Rows from that index on
// move down by one, so row numbers a caller saved earlier may be stale. It fails without columns,
// because text and image number live in the cell of column 0.
int CListCtrl::InsertItem(int item, const std::string& text, int image)
{
    ListViewWidget* v = View(this);
    if (!v || v->columnCount() == 0) return -1;
    int count = v->rowCount();
    if (item < 0 || item > count) item = count;
    v->insertRow(item);
    QTableWidgetItem* cell = Cell(v, item, 0, true);
    cell->setText(QString::fromStdString(text));
    // The number must be stored before ApplyImage, which reads it back from the cell.
    cell->setData(kImageRole, image);
    v->ApplyImage(cell);
    for (int c = 1; c < v->columnCount(); ++c) Cell(v, item, c, true);
    return item;
}

BOOL CListCtrl::SetItemText(int item, int subItem, const std::string& text)
{
    ListViewWidget* v = View(this);
    if (!v || item < 0 || item >= v->rowCount() || subItem < 0 || subItem >= v->columnCount()) return FALSE;
    QTableWidgetItem* cell = Cell(v, item, subItem, true);
    cell->setText(QString::fromStdString(text));
    // The column's alignment is applied with each write, so a cell that only InsertItem has
    // created keeps the default alignment until its text is set here.
    if (QTableWidgetItem* h = v->horizontalHeaderItem(subItem))
        cell->setTextAlignment(Qt::Alignment(h->data(Qt::UserRole).toInt()) | Qt::AlignVCenter);
    return TRUE;
}

CString CListCtrl::GetItemText(int item, int subItem) const
{
    ListViewWidget* v = View(this);
    if (!v || item < 0 || item >= v->rowCount() || subItem < 0 || subItem >= v->columnCount()) return {};
    QTableWidgetItem* cell = v->item(item, subItem);
    return cell ? CString(cell->text().toStdString()) : CString();
}

// Stores the number even when the current image list has no such icon. The cell then shows none
// until a later SetImageList supplies a list that is long enough.
BOOL CListCtrl::SetItemImage(int item, int image)
{
    ListViewWidget* v = View(this);
    if (!v || item < 0 || item >= v->rowCount()) return FALSE;
    QTableWidgetItem* cell = Cell(v, item, 0, true);
    cell->setData(kImageRole, image);
    v->ApplyImage(cell);
    return TRUE;
}

// Returns the stored number, whether or not the image list has an icon for it; -1 when none was
// stored.
int CListCtrl::GetItemImage(int item) const
{
    ListViewWidget* v = View(this);
    if (!v || item < 0 || item >= v->rowCount()) return -1;
    QTableWidgetItem* cell = v->item(item, 0);
    return cell && cell->data(kImageRole).isValid() ? cell->data(kImageRole).toInt() : -1;
}

BOOL CListCtrl::SetItemToolTip(int item, const std::string& text)
{
    ListViewWidget* v = View(this);
    if (!v || item < 0 || item >= v->rowCount()) return FALSE;
    // An invalid QVariant removes the tooltip, so an empty text clears an earlier one.
    const QVariant tip = text.empty() ? QVariant() : QVariant(QString::fromStdString(text));
    // Qt asks the cell under the pointer for its tooltip, so each column needs a copy for the tip
    // to cover the whole row. GetItemToolTip can then read column 0 alone.
    for (int c = 0; c < v->columnCount(); ++c) Cell(v, item, c, true)->setData(Qt::ToolTipRole, tip);
    return TRUE;
}

CString CListCtrl::GetItemToolTip(int item) const
{
    ListViewWidget* v = View(this);
    if (!v || item < 0 || item >= v->rowCount()) return {};
    QTableWidgetItem* cell = v->item(item, 0);
    return cell ? CString(cell->data(Qt::ToolTipRole).toString().toStdString()) : CString();
}

BOOL CListCtrl::DeleteItem(int item)
{
    ListViewWidget* v = View(this);
    if (!v || item < 0 || item >= v->rowCount()) return FALSE;
    v->removeRow(item);
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems()
{
    ListViewWidget* v = View(this);
    if (!v) return FALSE;
    // Removes the rows but keeps the columns and their headings.
    v->setRowCount(0);
    return TRUE;
}

int CListCtrl::GetItemCount() const
{
    ListViewWidget* v = View(this);
    return v ? v->rowCount() : 0;
}

// Changes only the states named in `mask`, to the values in `state`. An item of -1 applies the
// change to each row: mask LVIS_SELECTED with state 0 clears the whole selection.
BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask)
{
    ListViewWidget* v = View(this);
    if (!v) return FALSE;
    QItemSelectionModel* sel = v->selectionModel();
    auto apply = [&](int row) {
        QModelIndex index = v->model()->index(row, 0);
        if (mask & LVIS_SELECTED) {
            if (state & LVIS_SELECTED) {
                // Single selection: selecting a row replaces the selection.
                sel->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            } else {
                sel->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
            }
        }
        // Focus is the selection model's current index. NoUpdate moves it without changing which
        // row is selected, and focus is removed only from the row that holds it.
        if (mask & LVIS_FOCUSED) {
            if (state & LVIS_FOCUSED)
                sel->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            else if (sel->currentIndex().row() == row)
                sel->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        }
    };
    if (item == -1) {
        for (int r = 0; r < v->rowCount(); ++r) apply(r);
        return TRUE;
    }
    if (item < 0 || item >= v->rowCount()) return FALSE;
    apply(item);
    return TRUE;
}

UINT CListCtrl::GetItemState(int item, UINT mask) const
{
    ListViewWidget* v = View(this);
    if (!v || item < 0 || item >= v->rowCount()) return 0;
    UINT s = 0;
    QItemSelectionModel* sel = v->selectionModel();
    if ((mask & LVIS_SELECTED) && sel->isRowSelected(item, QModelIndex())) s |= LVIS_SELECTED;
    if ((mask & LVIS_FOCUSED) && sel->currentIndex().isValid() && sel->currentIndex().row() == item) s |= LVIS_FOCUSED;
    return s;
}

// Searches the rows after `start`, so -1 begins at row 0. A row must meet each requested flag;
// with neither flag set the next row matches. Returns -1 at the end.
int CListCtrl::GetNextItem(int start, int flags) const
{
    ListViewWidget* v = View(this);
    if (!v) return -1;
    for (int r = start + 1; r < v->rowCount(); ++r) {
        if ((flags & LVNI_SELECTED) && !(GetItemState(r, LVIS_SELECTED) & LVIS_SELECTED)) continue;
        if ((flags & LVNI_FOCUSED) && !(GetItemState(r, LVIS_FOCUSED) & LVIS_FOCUSED)) continue;
        return r;
    }
    return -1;
}

UINT CListCtrl::GetSelectedCount() const
{
    ListViewWidget* v = View(this);
    return v ? static_cast<UINT>(v->selectionModel()->selectedRows().size()) : 0;
}

// A POSITION holds the row number plus one, so that row 0 differs from 0, which means no more
// rows. If row 2 is the first selected one, the result is 3.
POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    int first = GetNextItem(-1, LVNI_SELECTED);
    return first < 0 ? 0 : static_cast<POSITION>(first + 1);
}

// Returns the row in `pos` and moves `pos` to the next selected row, or to 0 after the last. With
// only row 2 selected, pos 3 returns 2 and becomes 0. `pos` must not be 0 on entry. The next row
// is looked up before returning, so deleting the returned row leaves `pos` out of step.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const
{
    int current = static_cast<int>(pos) - 1;
    int next = GetNextItem(current, LVNI_SELECTED);
    pos = next < 0 ? 0 : static_cast<POSITION>(next + 1);
    return current;
}

BOOL CListCtrl::EnsureVisible(int item, BOOL)
{
    ListViewWidget* v = View(this);
    if (!v || item < 0 || item >= v->rowCount()) return FALSE;
    v->scrollTo(v->model()->index(item, 0), QAbstractItemView::EnsureVisible);
    return TRUE;
}

BOOL CListCtrl::GetItemRect(int item, RECT* rect, UINT) const
{
    ListViewWidget* v = View(this);
    if (!v || !rect || item < 0 || item >= v->rowCount()) return FALSE;
    QRect r;
    // The row's rectangle is the union of its cells' rectangles.
    for (int c = 0; c < v->columnCount(); ++c) r = r.united(v->visualRect(v->model()->index(item, c)));
    // Cell rectangles are relative to the viewport, which lies below the header; this shifts them
    // to the widget's own coordinates. HitTest makes the opposite shift.
    r.translate(v->viewport()->pos());
    *rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return TRUE;
}

int CListCtrl::HitTest(CPoint point) const
{
    ListViewWidget* v = View(this);
    if (!v) return -1;
    QModelIndex index = v->indexAt(QPoint(point.x, point.y) - v->viewport()->pos());
    return index.isValid() ? index.row() : -1;
}

// Only LVS_EX_GRIDLINES has an effect here. The full value is kept as a property on the widget, so
// GetExtendedStyle returns the other bits too, and 0 before the first call.
DWORD CListCtrl::SetExtendedStyle(DWORD style)
{
    ListViewWidget* v = View(this);
    if (!v) return 0;
    DWORD old = GetExtendedStyle();
    v->setShowGrid(style & LVS_EX_GRIDLINES);
    v->setProperty("morvane_exstyle", static_cast<uint>(style));
    return old;
}

DWORD CListCtrl::GetExtendedStyle() const
{
    ListViewWidget* v = View(this);
    return v ? v->property("morvane_exstyle").toUInt() : 0;
}

// Copies the icons, so the caller keeps ownership of `list` and may delete it afterwards. Null
// removes the icons but leaves the icon size as it was. Returns null in each case, not the
// previous list.
CImageList* CListCtrl::SetImageList(CImageList* list, int)
{
    ListViewWidget* v = View(this);
    if (!v) return nullptr;
    const ImageListData* data = list ? list->Data() : nullptr;
    v->images = data ? data->images : std::vector<QIcon>();
    if (data) v->setIconSize(QSize(data->cx, data->cy));
    // Must follow setIconSize, since the row height is computed from the icon size.
    v->UpdateRowHeight();
    for (int r = 0; r < v->rowCount(); ++r)
        if (QTableWidgetItem* cell = v->item(r, 0)) v->ApplyImage(cell);
    return nullptr;
}

// Repaints the whole visible area whatever the range. update() only schedules the painting, so it
// happens once control returns to the event loop.
void CListCtrl::RedrawItems(int, int)
{
    if (ListViewWidget* v = View(this)) v->viewport()->update();
}

BOOL CListCtrl::SetBkColor(COLORREF colour)
{
    ListViewWidget* v = View(this);
    if (!v) return FALSE;
    // Changes a copy of the current palette, so the other colours stay as they are.
    QPalette p = v->palette();
    p.setColor(QPalette::Base, ToQColor(colour));
    v->setPalette(p);
    return TRUE;
}
