// Everything of the Win32-shaped platform layer in one include.
#pragma once

#include "platform/commctrl.h"
#include "platform/gdi.h"
#include "platform/types.h"
#include "platform/user.h"
#include "platform/wgl.h"
