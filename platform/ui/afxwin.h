// The window framework in one include: application, windows, dialogs, controls, menus,
// message boxes and hooks, file and folder dialogs, threads, hosted components, skin.
#pragma once

#include "ui/afxdefs.h"
#include "ui/app.h"
#include "ui/controls.h"
#include "ui/dc.h"
#include "ui/dialog.h"
#include "ui/dispatch_call.h"
#include "ui/filedialog.h"
#include "ui/hooks.h"
#include "ui/menu.h"
#include "ui/msgbox.h"
#include "ui/olecontrol.h"
#include "ui/resources.h"
#include "ui/skin.h"
#include "ui/thread.h"
#include "ui/wnd.h"
