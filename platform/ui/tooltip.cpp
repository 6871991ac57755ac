// Tool tips over controls, and tracking tips at a screen point.
#include <QPointer>
#include <QToolTip>

#include <vector>

#include "ui/detail/ui_internal.h"

// State behind one CToolTipCtrl: the tools carry hover tips for widgets, while the track fields
// serve the single tip shown at a screen point. Widgets are held by QPointer, so one destroyed
// elsewhere turns null and is skipped.
struct ToolTipData {
    CWnd* owner = nullptr;
    struct Tool {
        QPointer<QWidget> widget;
        UINT_PTR id = 0;
        QString text;
    };
    std::vector<Tool> tools;
    bool active = true;
    QPoint trackPos;
    QString trackText;
    bool tracking = false;

    // Widget and id must both match, so one widget can have several entries. The returned pointer
    // goes stale once tools grows or loses an entry.
    Tool* Find(CWnd* window, UINT_PTR id)
    {
        QWidget* w = window ? window->GetWidget() : nullptr;
        for (auto& t : tools)
            if (t.widget == w && t.id == id) return &t;
        return nullptr;
    }
    // Pushes the stored texts to the widgets and has to follow a change of text or of active.
    // While inactive the widgets get an empty tip, but the texts stay in tools, so activating
    // again restores them.
    void Sync()
    {
        for (auto& t : tools)
            if (t.widget) t.widget->setToolTip(active ? t.text : QString());
    }
};

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

CToolTipCtrl::CToolTipCtrl() : m_tip(std::make_unique<ToolTipData>()) {}

CToolTipCtrl::~CToolTipCtrl()
{
    // QToolTip shows one tip for the whole application, so it is hidden only when this control is
    // tracking.
    if (m_tip->tracking) QToolTip::hideText();
    for (auto& t : m_tip->tools)
        if (t.widget) t.widget->setToolTip(QString());
}

BOOL CToolTipCtrl::Create(CWnd* owner, DWORD)
{
    m_tip->owner = owner;
    return TRUE;
}

BOOL CToolTipCtrl::AddTool(CWnd* window, const std::string& text, const RECT*, UINT_PTR toolId)
{
    if (!window || !window->GetWidget()) return FALSE;
    // Adding a known widget and id pair replaces its text instead of making a duplicate.
    if (ToolTipData::Tool* t = m_tip->Find(window, toolId)) {
        t->text = QString::fromStdString(text);
    } else {
        m_tip->tools.push_back({window->GetWidget(), toolId, QString::fromStdString(text)});
    }
    m_tip->Sync();
    return TRUE;
}

void CToolTipCtrl::UpdateTipText(const std::string& text, CWnd* window, UINT_PTR toolId)
{
    if (ToolTipData::Tool* t = m_tip->Find(window, toolId)) {
        t->text = QString::fromStdString(text);
        m_tip->Sync();
    }
    // A tracking tip takes the new text even when no tool matched above.
    if (m_tip->tracking) {
        m_tip->trackText = QString::fromStdString(text);
        QToolTip::showText(m_tip->trackPos, m_tip->trackText);
    }
}

void CToolTipCtrl::DelTool(CWnd* window, UINT_PTR toolId)
{
    QWidget* w = window ? window->GetWidget() : nullptr;
    auto& tools = m_tip->tools;
    for (auto it = tools.begin(); it != tools.end(); ++it)
        if (it->widget == w && it->id == toolId) {
            if (w) w->setToolTip(QString());
            tools.erase(it);
            return;
        }
}

void CToolTipCtrl::Activate(BOOL activate)
{
    m_tip->active = activate != FALSE;
    m_tip->Sync();
}

int CToolTipCtrl::SetMaxTipWidth(int width)
{
    return width;
}

void CToolTipCtrl::SetTipColors(COLORREF, COLORREF) {}

void CToolTipCtrl::TrackPosition(int x, int y)
{
    m_tip->trackPos = QPoint(x, y);
    if (m_tip->tracking) QToolTip::showText(m_tip->trackPos, m_tip->trackText);
}

void CToolTipCtrl::TrackActivate(BOOL activate, CWnd* window, UINT_PTR toolId)
{
    if (activate) {
        ToolTipData::Tool* t = m_tip->Find(window, toolId);
        // Without a matching tool the last tracked text is shown again.
        m_tip->trackText = t ? t->text : m_tip->trackText;
        m_tip->tracking = true;
        QToolTip::showText(m_tip->trackPos, m_tip->trackText, window ? window->GetWidget() : nullptr);
    } else {
        m_tip->tracking = false;
        QToolTip::hideText();
    }
}

BOOL CToolTipCtrl::IsTipShown() const
{
    return m_tip->tracking && QToolTip::isVisible() ? TRUE : FALSE;
}

CString CToolTipCtrl::GetTipText() const
{
    return CString(m_tip->trackText.toStdString());
}
