// The skin: the program's style sheet applied to dialogs, with per-control exemption.
#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QStyle>

#include <vector>

#include "ui/detail/ui_internal.h"

namespace {
// State shared by all skin functions. The load functions only store the sheet; Skin_SetDialogSkin,
// Skin_SetWindowSkin and SkinNewDialog then put it on windows through Apply, which records each
// window for Skin_Exit. An empty sheet means nothing is applied.
struct SkinState {
    bool initialised = false;
    QString sheet;
    std::string dialogSkin;
    // A QPointer becomes null when its widget is destroyed, so Skin_Exit can skip windows already
    // gone.
    std::vector<QPointer<QWidget>> windows;
};
SkinState& Skin()
{
    static SkinState s;
    return s;
}

// Qt does not re-evaluate style sheet selectors when a dynamic property changes, so the widget is
// polished again.
void Repolish(QWidget* w)
{
    if (!w) return;
    w->style()->unpolish(w);
    w->style()->polish(w);
    w->update();
}

void MarkTree(QWidget* w, const QString& name)
{
    // An exempt widget keeps "none" through later skinning, but its children are still visited and
    // marked.
    if (w->property(kPropSkin).toString() != QLatin1String("none")) w->setProperty(kPropSkin, name);
    for (QObject* o : w->children())
        if (auto* child = qobject_cast<QWidget*>(o)) MarkTree(child, name);
}

void Apply(QWidget* window, const std::string& name)
{
    SkinState& s = Skin();
    if (!window || s.sheet.isEmpty()) return;
    // The names go on first, so the selectors match when the sheet is set.
    MarkTree(window, QString::fromStdString(name));
    // A child panel takes the sheet from its top-level window; setting it there too keeps the
    // selectors working if the panel is ever shown on its own.
    window->setStyleSheet(s.sheet);
    s.windows.emplace_back(window);
    Repolish(window);
}
}  // namespace

BOOL Skin_Init(const char*)
{
    Skin().initialised = true;
    return TRUE;
}

BOOL Skin_LoadFromResource(UINT resourceId, const char* resourceType)
{
    QString path = QStringLiteral(":/%1/%2").arg(QString::fromUtf8(resourceType ? resourceType : "")).arg(resourceId);
    QFile file(path);
    // When the file cannot be opened, the earlier sheet stays in use.
    if (!file.open(QIODevice::ReadOnly)) return FALSE;
    Skin().sheet = QString::fromUtf8(file.readAll());
    return TRUE;
}

BOOL Skin_LoadFromText(const std::string& styleSheet)
{
    Skin().sheet = QString::fromStdString(styleSheet);
    return TRUE;
}

BOOL Skin_SetDialogSkin(const char* skinObject)
{
    SkinState& s = Skin();
    // The name is kept even when FALSE is returned for lack of a sheet, so dialogs made after a
    // later load still get it.
    s.dialogSkin = skinObject ? skinObject : "";
    if (s.dialogSkin.empty() || s.sheet.isEmpty()) return FALSE;
    if (qApp)
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->property(kPropDialog).toBool()) Apply(w, s.dialogSkin);
    return TRUE;
}

BOOL Skin_SetWindowSkin(CWnd* window, const char* skinObject)
{
    if (!window || !window->GetWidget() || !skinObject || Skin().sheet.isEmpty()) return FALSE;
    Apply(window->GetWidget(), skinObject);
    return TRUE;
}

BOOL Skin_RemoveSkin(CWnd* control)
{
    QWidget* w = control ? control->GetWidget() : nullptr;
    if (!w) return FALSE;
    // This needs no sheet, so a control can be exempted before its window is skinned.
    w->setProperty(kPropSkin, QStringLiteral("none"));
    Repolish(w);
    return TRUE;
}

void Skin_Exit()
{
    SkinState& s = Skin();
    for (auto& w : s.windows)
        if (w) w->setStyleSheet(QString());
    s.windows.clear();
    s.sheet.clear();
    s.dialogSkin.clear();
    s.initialised = false;
}

std::string Skin_GetStyleSheet()
{
    return Skin().sheet.toStdString();
}

void SkinNewDialog(QWidget* window)
{
    SkinState& s = Skin();
    if (s.dialogSkin.empty() || s.sheet.isEmpty()) return;
    // Only controls that exist at this moment are marked.
    Apply(window, s.dialogSkin);
}
