// CDialog: window from a template, modal loop, keyboard, data exchange entry point.
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

#include "ui/detail/ui_internal.h"
#include "ui/inputguard.h"

// Turns a dialog template into a Qt window and runs it modal or modeless, with keys and the close
// box delivered as commands. DoModal and Create both go through MakeWindow, which makes the
// widget, derives the base units from its font, binds it to the CDialog and has the controls
// built; only then does OnInitDialog run. Commands pass through OnCommand to OnOK or OnCancel,
// which finish in EndDialog. EndDialog leaves its outcome in DialogData, which outlives the
// window, so DoModal can still return the result after destroying it.
struct CDialog::DialogData {
    const DialogTemplate* tmpl = nullptr;
    BaseUnits units;
    // Points at a local variable of DoModal, set just before the loop runs and cleared right after
    // it, so test it before use.
    QEventLoop* loop = nullptr;
    bool modal = false;
    // Remembers an end that came before the loop started: QEventLoop::exec forgets an earlier
    // exit(), so DoModal has to look at this flag instead.
    bool ended = false;
    // Starts as IDCANCEL so that a window destroyed without EndDialog counts as cancelled.
    int result = IDCANCEL;
    // 0 means there is no default button; DialogKey then uses IDOK.
    UINT defId = 0;
};

namespace {
// The dialog window: keys and the close box go to the CDialog.
class DialogWidget final : public QDialog {
public:
    using QDialog::QDialog;

protected:
    // The fallback at the end is QWidget's handler, not QDialog's: QDialog would click its own
    // default button on Enter and reject() on Escape, bypassing OnCommand.
    void keyPressEvent(QKeyEvent* e) override
    {
        UINT vk = 0;
        switch (e->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                vk = VK_RETURN;
                break;
            case Qt::Key_Escape:
                vk = VK_ESCAPE;
                break;
            case Qt::Key_F1:
                vk = VK_F1;
                break;
            default:
                break;
        }
        // The Enter key of the numeric pad arrives with KeypadModifier set, so that one modifier
        // is let through for VK_RETURN. Other combinations, such as Ctrl+Enter, are not dialog
        // keys.
        if (vk && (e->modifiers() == Qt::NoModifier || (vk == VK_RETURN && e->modifiers() == Qt::KeypadModifier))) {
            if (CWnd* wnd = BoundWnd(this)) {
                DialogKey(*wnd, vk);
                e->accept();
                return;
            }
        }
        if (e->key() == Qt::Key_Space && e->modifiers() == Qt::AltModifier) {
            if (CWnd* wnd = BoundWnd(this)) {
                ShowSystemMenu(*wnd, mapToGlobal(QPoint(0, 0)));
                e->accept();
                return;
            }
        }
        QWidget::keyPressEvent(e);
    }
    void closeEvent(QCloseEvent* e) override
    {
        // Ignoring the event keeps Qt from closing the window by itself; whether it goes away is
        // left to the SC_CLOSE handling.
        e->ignore();
        if (CWnd* wnd = BoundWnd(this)) Guard([&] { wnd->OnSysCommand(SC_CLOSE, 0); });
    }
};

bool IsSansSubstitute(const std::string& face)
{
    return face.empty() || face == "MS Sans Serif" || face == "Microsoft Sans Serif" || face == "MS Shell Dlg" ||
           face == "MS Shell Dlg 2" || face == "System";
}
}  // namespace

QFont DialogFont(const DialogTemplate& tmpl)
{
    // Without an application object there is no desktop font to ask for, so a plain QFont is the
    // base.
    QFont font = qApp ? QApplication::font() : QFont();
    const double size = tmpl.pointSize > 0 ? tmpl.pointSize : 8;
    if (!IsSansSubstitute(tmpl.fontFace)) {
        font.setFamily(QString::fromStdString(tmpl.fontFace));
        font.setPointSizeF(size);
        return font;
    }
    // The system's dialog font at 8 points is the desktop's own font at its own size: a
    // larger desktop font makes larger dialog units, so layouts grow with the text.
    const double desktop = font.pointSizeF() > 0 ? font.pointSizeF() : 8;
    // An 8 point template on a 10 point desktop gets max(8, 10 * 8 / 8) = 10 points, a 12 point
    // one gets 15. With a 6 point desktop the 8 point template stays at 8, because the template's
    // size is the lower limit.
    font.setPointSizeF(std::max(size, desktop * size / 8));
    return font;
}

BaseUnits ComputeBaseUnits(const QFont& font)
{
    QFontMetrics fm(font);
    int width = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    BaseUnits u;
    // The string has 52 letters, so width / 26 is twice the average, and adding 1 before halving
    // rounds it. A width of 338 gives 13, then 14 / 2 = 7 for an average of 6.5.
    u.x = ((width / 26) + 1) / 2;
    u.y = fm.height();
    // Fallbacks for a font that reports no usable metrics; a zero unit would collapse every
    // control to nothing.
    if (u.x <= 0) u.x = 6;
    if (u.y <= 0) u.y = 13;
    return u;
}

// Converts the edges and subtracts, rather than converting the size, so controls that touch in the
// template also touch in pixels. With u.x = 7, x = 1 and cx = 2, left is 7 / 4 rounded to 2 and
// right is 21 / 4 rounded to 5, so the width is 3; a neighbour starting at x = 3 begins exactly at
// 5.
QRect MapDialogUnits(const BaseUnits& u, int x, int y, int cx, int cy)
{
    int left = MulDiv(x, u.x, 4);
    int top = MulDiv(y, u.y, 8);
    int right = MulDiv(x + cx, u.x, 4);
    int bottom = MulDiv(y + cy, u.y, 8);
    return QRect(left, top, right - left, bottom - top);
}

// The caller's choice comes first, then the modal window now active, so that a dialog opened from
// a dialog stacks on it, then the main window. window() climbs from a child to its top-level
// window. Null means no owner.
QWidget* DefaultOwnerWidget(CWnd* requested)
{
    if (requested && requested->GetWidget()) return requested->GetWidget()->window();
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (CWnd* main = AfxGetMainWnd(); main && main->GetWidget()) return main->GetWidget()->window();
    return nullptr;
}

// Returns true when the key was used up, which includes Enter on a disabled button; false if the
// window is not a CDialog or the key is not one of these three.
bool DialogKey(CWnd& wnd, UINT vk)
{
    auto* dlg = dynamic_cast<CDialog*>(&wnd);
    if (!dlg) return false;
    switch (vk) {
        case VK_RETURN: {
            // A focused push button of this dialog takes Enter, else the default button.
            UINT id = 0;
            QWidget* focus = QApplication::focusWidget();
            if (auto* b = qobject_cast<QPushButton*>(focus); b && OwnerDialogOf(b) == dlg) id = CtrlIdOf(b);
            if (!id) id = dlg->GetDefID();
            if (!id) id = IDOK;
            CWnd* item = dlg->GetDlgItem(static_cast<int>(id));
            // A disabled button swallows Enter. If no control has this id, the command is still
            // sent, so Enter works in a template without an OK button.
            if (item && !item->IsWindowEnabled()) return true;
            dlg->OnCommand(id, BN_CLICKED);
            return true;
        }
        case VK_ESCAPE:
            dlg->OnCommand(IDCANCEL, BN_CLICKED);
            return true;
        case VK_F1:
            dlg->WinHelp(0, 0);
            return true;
        default:
            return false;
    }
}

IMPLEMENT_DYNAMIC(CDialog, CWnd)

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_nIDTemplate(templateId), m_pParentWnd(parent), m_dlg(std::make_unique<DialogData>())
{
}

// OnDestroy is not called from here. The ownership flag and the widget pointer are read before
// Detach because both are needed after it.
CDialog::~CDialog()
{
    if (m_dlg->loop) m_dlg->loop->exit(IDCANCEL);
    State().items.clear();
    QWidget* w = GetWidget();
    bool owned = State().ownsWidget;
    Detach();
    if (owned) delete w;
}

bool CDialog::MakeWindow(const DialogTemplate& tmpl, QWidget* parent, bool child)
{
    // One window per object at a time: a second DoModal or Create fails while the first window
    // exists.
    if (GetWidget()) return false;
    // Only the address is kept, so the template must live as long as this object may use it.
    m_dlg->tmpl = &tmpl;
    // Clears what an earlier run left behind, so the same object can be shown again.
    m_dlg->ended = false;
    m_dlg->result = IDCANCEL;
    auto* w = new DialogWidget(parent);
    if (child) {
        // QDialog is a top-level window by default even when it has a parent; this flag embeds it
        // in the parent instead.
        w->setWindowFlags(Qt::Widget);
    } else {
        Qt::WindowFlags flags = (tmpl.style & DLG_APPWINDOW) ? Qt::Window : Qt::Dialog;
        // Turns off Qt's default title bar buttons, so only those added below appear. The box
        // styles count only together with DLG_CAPTION.
        flags |= Qt::CustomizeWindowHint;
        if (tmpl.style & DLG_CAPTION) {
            flags |= Qt::WindowTitleHint;
            if (tmpl.style & DLG_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if (tmpl.style & DLG_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
            if (tmpl.style & DLG_MAXIMIZEBOX) flags |= Qt::WindowMaximizeButtonHint;
        } else {
            flags |= Qt::FramelessWindowHint;
        }
        w->setWindowFlags(flags);
        w->setWindowTitle(QString::fromStdString(tmpl.caption));
    }
    w->setProperty(kPropDialog, true);
    QFont font = DialogFont(tmpl);
    w->setFont(font);
    m_dlg->units = ComputeBaseUnits(font);
    QRect size = MapDialogUnits(m_dlg->units, 0, 0, tmpl.cx, tmpl.cy);
    if (!child && (tmpl.style & DLG_MODALFRAME)) {
        w->setFixedSize(size.size());
    } else {
        // A resizable window never gets smaller than its template: nothing would fit.
        if (!child) w->setMinimumSize(size.size());
        w->resize(size.size());
    }
    // Binding comes before the controls are built, because a component's site is handed this
    // dialog and needs it to have its window already.
    AttachWidget(*this, w, true);
    State().ownsWidget = true;
    m_dlg->defId = 0;
    // The first DefButton in template order supplies Enter's command.
    for (const auto& c : tmpl.controls)
        if (c.kind == CtlKind::DefButton) {
            m_dlg->defId = static_cast<UINT>(c.id);
            break;
        }
    BuildDialogControls(*this, w, tmpl, m_dlg->units);
    if (!child) SkinNewDialog(w);
    return true;
}

INT_PTR CDialog::DoModal()
{
    const DialogTemplate* tmpl = AfxFindDialogTemplate(m_nIDTemplate);
    if (!tmpl) return -1;
    QWidget* owner = DefaultOwnerWidget(m_pParentWnd);
    if (owner == GetWidget()) owner = nullptr;
    if (!MakeWindow(*tmpl, owner, false)) return -1;
    QWidget* w = GetWidget();
    m_dlg->modal = true;
    BOOL focusDefault = TRUE;
    Guard([&] { focusDefault = OnInitDialog(); });
    // OnInitDialog may have called EndDialog or destroyed the window; in both cases nothing is
    // shown and no loop runs.
    if (!m_dlg->ended && GetWidget()) {
        // As a modal dialog disables only its owner: an owned dialog blocks its owner's window,
        // one without an owner (the main window) blocks nothing, and the help viewer, a window
        // of its own, stays usable beside either.
        w->setWindowModality(owner ? Qt::WindowModal : Qt::NonModal);
        w->show();
        DiscardEarlierInput(w);
        ModalLoopScope scope(owner == nullptr);
        QEventLoop loop;
        m_dlg->loop = &loop;
        if (IDialogHook* hook = GetDialogHook()) {
            // A zero timer fires only once the loop below is running, so the hook sees a live
            // modal dialog. Using w as the context drops the call if the window is destroyed
            // first.
            QTimer::singleShot(0, w, [this, hook] {
                if (!m_dlg->ended) Guard([&] { hook->OnModalDialog(*this); });
            });
        }
        if (!m_dlg->ended) loop.exec(QEventLoop::DialogExec);
        m_dlg->loop = nullptr;
    }
    m_dlg->modal = false;
    // The loop pointer is already null here, so DestroyWindow does not try to end the loop again.
    // If a handler has destroyed the window, this call does nothing.
    DestroyWindow();
    return m_dlg->result;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    m_nIDTemplate = templateId;
    // A null parent keeps the one given to the constructor.
    if (parent) m_pParentWnd = parent;
    const DialogTemplate* tmpl = AfxFindDialogTemplate(templateId);
    if (!tmpl) return FALSE;
    bool child = (tmpl->style & DLG_CHILD) != 0;
    QWidget* parentWidget = m_pParentWnd ? m_pParentWnd->GetWidget() : nullptr;
    // A child panel cannot exist without a parent window, while a top-level dialog can.
    if (child && !parentWidget) return FALSE;
    // A panel goes into the parent's widget itself; a top-level dialog is owned by the window that
    // contains it.
    if (!MakeWindow(*tmpl, child ? parentWidget : (parentWidget ? parentWidget->window() : nullptr), child))
        return FALSE;
    Guard([&] { OnInitDialog(); });
    // The widget is fetched again because OnInitDialog may have destroyed it.
    if (QWidget* w = GetWidget()) {
        // A child that was never hidden explicitly would appear along with its parent, hence the
        // hide() for panels without DLG_VISIBLE.
        if (tmpl->style & DLG_VISIBLE)
            w->show();
        else if (child)
            w->hide();
    }
    return TRUE;
}

BOOL CDialog::DestroyWindow()
{
    QWidget* w = GetWidget();
    if (!w) return FALSE;
    // Destroying a window during its modal loop also ends the loop; exit() takes effect once
    // control is back in it.
    if (m_dlg->loop) {
        m_dlg->ended = true;
        m_dlg->loop->exit(m_dlg->result);
    }
    // OnDestroy runs while the widget and its items still exist. Only afterwards are the items
    // dropped and the widget unbound, and deleting it takes its child widgets along.
    Guard([&] { OnDestroy(); });
    State().items.clear();
    Detach();
    w->hide();
    delete w;
    return TRUE;
}

// Only hides the window. A modal one is destroyed by DoModal after the loop returns; a modeless
// one stays alive until DestroyWindow or the destructor.
void CDialog::EndDialog(int result)
{
    m_dlg->result = result;
    if (m_dlg->modal) {
        m_dlg->ended = true;
        // The loop is null when this is called from OnInitDialog; the flag set above then makes
        // DoModal skip it.
        if (m_dlg->loop) m_dlg->loop->exit(result);
        if (QWidget* w = GetWidget()) w->hide();
    } else if (QWidget* w = GetWidget()) {
        w->hide();
    }
}

// Already TRUE during OnInitDialog, and FALSE again by the time DoModal destroys the window.
BOOL CDialog::IsModal() const
{
    return m_dlg->modal ? TRUE : FALSE;
}
int CDialog::GetResult() const
{
    return m_dlg->result;
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::DoDataExchange(CDataExchange*) {}

// A failed check leaves DoDataExchange by a CUserException, which is turned into FALSE here; other
// exceptions go on to the caller. Nothing is rolled back: fields exchanged before the failure keep
// their new values.
BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const CUserException&) {
        return FALSE;
    }
    return TRUE;
}

void CDialog::MapDialogRect(RECT* rect) const
{
    if (!rect) return;
    // Uses the units computed by MakeWindow, so the window must have been made first. The result
    // is built from width and height because QRect::right() is one less than left + width.
    QRect r = MapDialogUnits(m_dlg->units, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    *rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void CDialog::GetBaseUnits(int* baseX, int* baseY) const
{
    if (baseX) *baseX = m_dlg->units.x;
    if (baseY) *baseY = m_dlg->units.y;
}

const DialogTemplate* CDialog::GetTemplate() const
{
    // Before the window is made the template is looked up by its id, which may give null.
    return m_dlg->tmpl ? m_dlg->tmpl : AfxFindDialogTemplate(m_nIDTemplate);
}

// Before the window exists only the id is stored, and MakeWindow then replaces it with the
// template's. Later calls also move the default mark, clearing it on the window's other push
// buttons.
void CDialog::SetDefID(UINT id)
{
    m_dlg->defId = id;
    QWidget* w = GetWidget();
    if (!w) return;
    for (QObject* o : w->children())
        if (auto* b = qobject_cast<QPushButton*>(o)) b->setDefault(CtrlIdOf(b) == static_cast<int>(id));
}

UINT CDialog::GetDefID() const
{
    return m_dlg->defId;
}

void CDialog::GotoDlgCtrl(CWnd* control)
{
    if (control) control->SetFocus();
}

void CDialog::OnClose()
{
    OnCommand(IDCANCEL, BN_CLICKED);
}

BOOL CDialog::OnCommand(UINT id, UINT code)
{
    if (CWnd::OnCommand(id, code)) return TRUE;
    // Other notification codes from a control with the id IDOK or IDCANCEL do not close the
    // dialog.
    if (code == BN_CLICKED) {
        if (id == IDOK) {
            OnOK();
            return TRUE;
        }
        if (id == IDCANCEL) {
            OnCancel();
            return TRUE;
        }
    }
    return FALSE;
}
