/*
 * Shows a modal message box drawn only with core X calls and the server's built-in "fixed" font,
 * on a display connection opened for it alone. ShowFallbackDialog checks the request and the
 * display, loads the font, and hands over to a Dialog. The Dialog wraps the message, lays out a
 * centred row of buttons on the chosen monitor, creates the window and describes it to the window
 * manager. It then runs its own event loop until a button, a key or a window close gives the
 * answer. The Dialog keeps the focused button, the pressed button and whether the pointer is still
 * over it, and each Draw repaints the whole box from that state. FallbackMessageBox wraps all this
 * with reports on standard error.
 */
#include "platform/x11/fallback_dialog.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <errno.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "platform/codepage.h"
#include "platform/x11/lost_connection.h"
#include "platform/x11/monitors.h"
#include "platform/x11/wm_check.h"

namespace platform::backend::x11 {
namespace {

// All sizes are in pixels. kMaxTextWidth caps the width the message is wrapped to.
constexpr int kMargin = 14;
constexpr int kButtonGap = 10;
constexpr int kMinButtonWidth = 75;
constexpr int kMaxTextWidth = 560;

// Measures the text byte by byte, so it must already be Latin-1.
int Width(XFontStruct* font, const std::string& text) {
  return XTextWidth(font, text.data(), static_cast<int>(text.size()));
}

// Splits Latin-1 text into lines at its line breaks, and wraps lines wider
// than `maxWidth` at blanks (inside a word when one word alone is wider).
std::vector<std::string> WrapText(XFontStruct* font, const std::string& text, int maxWidth) {
  // Each '\n' ends a paragraph, even an empty one, so "a\n\nb" gives three lines with an empty
  // middle one; empty text still gives one empty line.
  std::vector<std::string> lines;
  std::string paragraph;
  const auto flush = [&] {
    std::string line;
    std::size_t i = 0;
    // The loop runs through i == size so the last word is taken. Setting i = blank + 1 past the
    // end stops it.
    while (i <= paragraph.size()) {
      const std::size_t blank = std::min(paragraph.find(' ', i), paragraph.size());
      const std::string word = paragraph.substr(i, blank - i);
      const std::string joined = line.empty() ? word : line + ' ' + word;
      if (Width(font, joined) <= maxWidth || (line.empty() && word.empty())) {
        line = joined;
      } else if (!line.empty()) {
        lines.push_back(line);
        line.clear();
        // Example with 6-pixel glyphs and maxWidth 30: "ab cdefgh" first sets line to "ab". "ab
        // cdefgh" is too wide, so "ab" is pushed and the same word is retried on an empty line.
        continue;  // the word starts the next line
      } else {
        // One word wider than a line: break it where it no longer fits.
        std::size_t fit = 1;
        while (fit < word.size() && Width(font, word.substr(0, fit + 1)) <= maxWidth) ++fit;
        lines.push_back(word.substr(0, fit));
        i += fit;
        continue;
      }
      i = blank + 1;
    }
    // Trailing blanks (the viewer's question has two) are kept: they only
    // widen the line a little, as on Win32.
    lines.push_back(line);
    paragraph.clear();
  };
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      flush();
      continue;
    }
    // Carriage returns are dropped, so CRLF breaks lines like LF, and a tab becomes one blank.
    paragraph += c == '\t' ? ' ' : c;
  }
  flush();
  return lines;
}

// Owns the window and GC it creates. The display and font are only borrowed, and the request is
// held by reference, so all three must outlive the Dialog.
class Dialog {
 public:
  // The first button marked returnKey gets the initial focus; with none marked, FFocus stays 0,
  // the first button.
  Dialog(Display* d, XFontStruct* font, const MessageBoxRequest& request)
      : FDisplay(d), FFont(font), FRequest(request) {
    for (std::size_t i = 0; i < request.buttons.size(); ++i)
      if (request.buttons[i].returnKey) {
        FFocus = static_cast<int>(i);
        break;
      }
  }

  // Frees only what Create made; the display and font are freed by ShowFallbackDialog.
  ~Dialog() {
    if (FGc) XFreeGC(FDisplay, FGc);
    if (FWindow) XDestroyWindow(FDisplay, FWindow);
  }

  // The order matters. Layout runs first because the window's size comes from it. The properties
  // are set before mapping so the window manager sees the hints when the window appears. The GC
  // needs the window to exist.
  bool Create() {
    const int screen = DefaultScreen(FDisplay);
    const ::Window root = RootWindow(FDisplay, screen);
    const MonitorArea monitor = ChooseMonitor(FDisplay, screen);
    // The wrap width is min(560, max(monitor width − 56, 100)): a 1920-pixel monitor gives 560, a
    // 400-pixel one 344, and a 120-pixel one 100.
    Layout(std::min(kMaxTextWidth, std::max(monitor.width - 4 * kMargin, 100)));
    // A box wider or taller than the monitor is placed at the monitor's edge rather than off it.
    const int x = monitor.x + std::max((monitor.width - FWidth) / 2, 0);
    const int y = monitor.y + std::max((monitor.height - FHeight) / 2, 0);

    const Colormap colormap = DefaultColormap(FDisplay, screen);
    const unsigned long black = BlackPixel(FDisplay, screen);
    const unsigned long white = WhitePixel(FDisplay, screen);
    // Each shade falls back to white or black when the colour cannot be allocated.
    FFace = Pixel(colormap, 0xD4, 0xD0, 0xC8, white);
    FLight = Pixel(colormap, 0xFF, 0xFF, 0xFF, white);
    FShadow = Pixel(colormap, 0x80, 0x80, 0x80, black);
    FDark = Pixel(colormap, 0x40, 0x40, 0x40, black);
    FText = black;

    XSetWindowAttributes attributes{};
    attributes.background_pixel = FFace;
    // ButtonMotionMask delivers motion only while a button is held, which is all the press
    // tracking needs. StructureNotifyMask brings the MapNotify that triggers TakeFocus.
    attributes.event_mask = ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask |
                            ButtonMotionMask | StructureNotifyMask;
    FWindow = XCreateWindow(FDisplay, root, x, y, static_cast<unsigned>(FWidth),
                            static_cast<unsigned>(FHeight), 0, CopyFromParent, InputOutput,
                            CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    if (!FWindow) return false;
    SetProperties(x, y);
    FGc = XCreateGC(FDisplay, FWindow, 0, nullptr);
    XSetFont(FDisplay, FGc, FFont->fid);
    XMapRaised(FDisplay, FWindow);
    XFlush(FDisplay);
    return true;
  }

  // Runs until a button is chosen or the window manager closes the box.
  int Run() {
    for (;;) {
      XEvent e;
      XNextEvent(FDisplay, &e);
      switch (e.type) {
        case Expose:
          // A count of 0 marks the last of a series of exposures; since Draw repaints everything,
          // one repaint per series is enough.
          if (e.xexpose.count == 0) Draw();
          break;
        case MapNotify:
          // Focus is asked for only after the window is mapped, because X cannot give focus to a
          // window that is not viewable.
          TakeFocus();
          break;
        case KeyPress:
          if (const int answer = Key(e.xkey)) return answer;
          break;
        case ButtonPress:
          if (e.xbutton.button == Button1) {
            // A press outside every button gives -1: nothing is sunk and the focus stays where it
            // was.
            FPressed = HitTest(e.xbutton.x, e.xbutton.y);
            if (FPressed >= 0) FFocus = FPressed;
            FPressedInside = FPressed >= 0;
            Draw();
          }
          break;
        case MotionNotify:
          if (FPressed >= 0) {
            // It redraws only when the pointer crosses the button's edge, not on every motion
            // event.
            const bool inside = HitTest(e.xmotion.x, e.xmotion.y) == FPressed;
            if (inside != FPressedInside) {
              FPressedInside = inside;
              Draw();
            }
          }
          break;
        case ButtonRelease:
          if (e.xbutton.button == Button1 && FPressed >= 0) {
            const int pressed = FPressed;
            FPressed = -1;
            // A release elsewhere cancels the press and redraws the button raised.
            if (HitTest(e.xbutton.x, e.xbutton.y) == pressed)
              return FRequest.buttons[static_cast<std::size_t>(pressed)].answer;
            Draw();
          }
          break;
        case ClientMessage:
          if (e.xclient.message_type == FProtocols &&
              static_cast<Atom>(e.xclient.data.l[0]) == FDeleteWindow)
            return FRequest.escapeAnswer;
          break;
        default:
          break;
      }
    }
  }

 private:
  // Scales 8-bit components to 16 bits with a factor of 257: 0xFF gives 0xFFFF and 0x80 gives
  // 0x8080.
  unsigned long Pixel(Colormap colormap, int r, int g, int b, unsigned long fallback) {
    XColor color{};
    color.red = static_cast<unsigned short>(r * 257);
    color.green = static_cast<unsigned short>(g * 257);
    color.blue = static_cast<unsigned short>(b * 257);
    color.flags = DoRed | DoGreen | DoBlue;
    return XAllocColor(FDisplay, colormap, &color) ? color.pixel : fallback;
  }

  // One rectangle is pushed per request button, in order, so FButtons[i] belongs to buttons[i].
  // With buttons 75 and 90 pixels wide, rowWidth is 75, then 75 + 10 + 90 = 175. The width is
  // max(text, 175, 160) + 28. The height is three margins plus the text lines plus a button row of
  // line height + 12.
  void Layout(int maxTextWidth) {
    FLineHeight = FFont->ascent + FFont->descent;
    FLines = WrapText(FFont, Utf8ToLatin1(FRequest.message), maxTextWidth);
    int textWidth = 0;
    for (const std::string& line : FLines) textWidth = std::max(textWidth, Width(FFont, line));
    const int buttonHeight = FLineHeight + 12;
    int rowWidth = 0;
    for (const MessageBoxButton& b : FRequest.buttons) {
      // The label width plus 24 pixels of padding, but never under kMinButtonWidth.
      const int w = std::max(kMinButtonWidth, Width(FFont, Utf8ToLatin1(b.label)) + 24);
      FButtons.push_back(XRectangle{0, 0, static_cast<unsigned short>(w),
                                    static_cast<unsigned short>(buttonHeight)});
      rowWidth += w + (rowWidth ? kButtonGap : 0);
    }
    FWidth = std::max({textWidth, rowWidth, 160}) + 2 * kMargin;
    const int textHeight = static_cast<int>(FLines.size()) * FLineHeight;
    FHeight = kMargin + textHeight + kMargin + buttonHeight + kMargin;
    int x = (FWidth - rowWidth) / 2;
    for (XRectangle& r : FButtons) {
      r.x = static_cast<short>(x);
      r.y = static_cast<short>(FHeight - kMargin - buttonHeight);
      x += r.width + kButtonGap;
    }
  }

  // The title goes out twice, as Latin-1 in WM_NAME and as UTF-8 in _NET_WM_NAME. Registering
  // WM_DELETE_WINDOW makes the window manager send a ClientMessage on close, which Run turns into
  // escapeAnswer.
  void SetProperties(int x, int y) {
    const std::string latin1 = Utf8ToLatin1(FRequest.title);
    const std::string& utf8 = FRequest.title;
    const Atom utf8String = XInternAtom(FDisplay, "UTF8_STRING", False);
    XChangeProperty(FDisplay, FWindow, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(latin1.data()),
                    static_cast<int>(latin1.size()));
    XChangeProperty(FDisplay, FWindow, XInternAtom(FDisplay, "_NET_WM_NAME", False), utf8String,
                    8, PropModeReplace, reinterpret_cast<const unsigned char*>(utf8.data()),
                    static_cast<int>(utf8.size()));
    const Atom dialogType = XInternAtom(FDisplay, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(FDisplay, FWindow, XInternAtom(FDisplay, "_NET_WM_WINDOW_TYPE", False),
                    XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dialogType), 1);
    FProtocols = XInternAtom(FDisplay, "WM_PROTOCOLS", False);
    FDeleteWindow = XInternAtom(FDisplay, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(FDisplay, FWindow, &FDeleteWindow, 1);

    XClassHint* classHint = XAllocClassHint();
    // XClassHint takes non-const char*, hence the local copies; they live until XSetClassHint has
    // stored them.
    std::string name = program_invocation_short_name;
    std::string cls = "MessageBox";
    classHint->res_name = name.data();
    classHint->res_class = cls.data();
    XSetClassHint(FDisplay, FWindow, classHint);
    XFree(classHint);

    XWMHints* wmHints = XAllocWMHints();
    wmHints->flags = InputHint | StateHint;
    wmHints->input = True;
    wmHints->initial_state = NormalState;
    XSetWMHints(FDisplay, FWindow, wmHints);
    XFree(wmHints);

    // A box of fixed size, placed where we put it.
    XSizeHints* size = XAllocSizeHints();
    // Equal minimum and maximum sizes keep the box from being resized, and USPosition asks the
    // window manager to keep the given place.
    size->flags = PMinSize | PMaxSize | USPosition | PWinGravity;
    size->min_width = size->max_width = FWidth;
    size->min_height = size->max_height = FHeight;
    size->x = x;
    size->y = y;
    size->win_gravity = NorthWestGravity;
    XSetWMNormalHints(FDisplay, FWindow, size);
    XFree(size);
  }

  // A message box takes the focus when it opens, as on Win32.
  void TakeFocus() {
    const ::Window root = DefaultRootWindow(FDisplay);
    if (WindowManagerRunning(FDisplay, root)) {
      XEvent event{};
      event.xclient.type = ClientMessage;
      event.xclient.window = FWindow;
      event.xclient.message_type = XInternAtom(FDisplay, "_NET_ACTIVE_WINDOW", False);
      event.xclient.format = 32;
      event.xclient.data.l[0] = 1;
      event.xclient.data.l[1] = CurrentTime;
      XSendEvent(FDisplay, root, False, SubstructureNotifyMask | SubstructureRedirectMask, &event);
    } else {
      XSetInputFocus(FDisplay, FWindow, RevertToPointerRoot, CurrentTime);
    }
    XFlush(FDisplay);
  }

  // Returns 0 for keys that give no answer. Return, keypad Enter and space choose the focused
  // button. Shift+Tab, ISO_Left_Tab and Left/Up step back by adding count − 1 modulo count, which
  // never goes negative: with 3 buttons and focus 0 they give 2.
  int Key(XKeyEvent& e) {
    const KeySym key = XLookupKeysym(&e, 0);
    const int count = static_cast<int>(FRequest.buttons.size());
    switch (key) {
      case XK_Return:
      case XK_KP_Enter:
      case XK_space:
        return FRequest.buttons[static_cast<std::size_t>(FFocus)].answer;
      case XK_Escape:
        return FRequest.escapeAnswer;
      case XK_Tab:
      case XK_ISO_Left_Tab:
        FFocus = (FFocus + ((e.state & ShiftMask) || key == XK_ISO_Left_Tab ? count - 1 : 1)) % count;
        Draw();
        return 0;
      case XK_Left:
      case XK_Up:
        FFocus = (FFocus + count - 1) % count;
        Draw();
        return 0;
      case XK_Right:
      case XK_Down:
        FFocus = (FFocus + 1) % count;
        Draw();
        return 0;
      default:
        return 0;
    }
  }

  // Rectangles are half-open, so a point on the right or bottom edge lies outside. The result is
  // -1 outside every button.
  int HitTest(int x, int y) const {
    for (std::size_t i = 0; i < FButtons.size(); ++i) {
      const XRectangle& r = FButtons[i];
      if (x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height)
        return static_cast<int>(i);
    }
    return -1;
  }

  void Line(unsigned long color, int x0, int y0, int x1, int y1) {
    XSetForeground(FDisplay, FGc, color);
    XDrawLine(FDisplay, FWindow, FGc, x0, y0, x1, y1);
  }

  // Text baselines start at kMargin + ascent and step by the line height, matching the height
  // Layout reserved.
  void Draw() {
    XSetForeground(FDisplay, FGc, FFace);
    XFillRectangle(FDisplay, FWindow, FGc, 0, 0, static_cast<unsigned>(FWidth),
                   static_cast<unsigned>(FHeight));
    XSetForeground(FDisplay, FGc, FText);
    int y = kMargin + FFont->ascent;
    for (const std::string& line : FLines) {
      XDrawString(FDisplay, FWindow, FGc, kMargin, y, line.data(), static_cast<int>(line.size()));
      y += FLineHeight;
    }
    for (std::size_t i = 0; i < FButtons.size(); ++i) DrawButton(static_cast<int>(i));
    XFlush(FDisplay);
  }

  // Win32's classic push button: raised, sunk while held, the focused one
  // framed in black.
  void DrawButton(int index) {
    XRectangle r = FButtons[static_cast<std::size_t>(index)];
    const bool sunk = index == FPressed && FPressedInside;
    if (index == FFocus) {
      XSetForeground(FDisplay, FGc, FText);
      XDrawRectangle(FDisplay, FWindow, FGc, r.x, r.y, r.width - 1u, r.height - 1u);
      r.x = static_cast<short>(r.x + 1);
      r.y = static_cast<short>(r.y + 1);
      r.width = static_cast<unsigned short>(r.width - 2);
      r.height = static_cast<unsigned short>(r.height - 2);
    }
    const int left = r.x, top = r.y, right = r.x + r.width - 1, bottom = r.y + r.height - 1;
    if (sunk) {
      Line(FShadow, left, top, right, top);
      Line(FShadow, left, top, left, bottom);
      Line(FShadow, right, top, right, bottom);
      Line(FShadow, left, bottom, right, bottom);
    } else {
      Line(FLight, left, top, right - 1, top);
      Line(FLight, left, top, left, bottom - 1);
      Line(FDark, right, top, right, bottom);
      Line(FDark, left, bottom, right, bottom);
      Line(FShadow, right - 1, top + 1, right - 1, bottom - 1);
      Line(FShadow, left + 1, bottom - 1, right - 1, bottom - 1);
    }
    const std::string label = Utf8ToLatin1(FRequest.buttons[static_cast<std::size_t>(index)].label);
    const int shift = sunk ? 1 : 0;
    const int tx = left + (r.width - Width(FFont, label)) / 2 + shift;
    const int ty = top + (r.height - FLineHeight) / 2 + FFont->ascent + shift;
    XSetForeground(FDisplay, FGc, FText);
    XDrawString(FDisplay, FWindow, FGc, tx, ty, label.data(), static_cast<int>(label.size()));
  }

  Display* FDisplay;
  XFontStruct* FFont;
  // A reference, so the request must outlive the dialog.
  const MessageBoxRequest& FRequest;
  ::Window FWindow = 0;
  GC FGc = nullptr;
  Atom FProtocols = 0, FDeleteWindow = 0;
  unsigned long FFace = 0, FLight = 0, FShadow = 0, FDark = 0, FText = 0;
  std::vector<std::string> FLines;
  std::vector<XRectangle> FButtons;
  int FLineHeight = 0, FWidth = 0, FHeight = 0;
  // The index of the button Return chooses and the black frame marks.
  int FFocus = 0;
  // The index of the button held down with the left button, or -1 when none is.
  int FPressed = -1;
  // Whether the pointer is still over FPressed, which decides whether it is drawn sunk.
  bool FPressedInside = false;
};

}  // namespace

// The checks run in order, and each failure writes why and returns 0. XOpenDisplay(nullptr) reads
// DISPLAY itself; the name fetched here is only for the messages.
int ShowFallbackDialog(const MessageBoxRequest& request, std::string* why,
                       const std::function<void()>& shown) {
  if (request.buttons.empty()) {
    *why = "a message box needs a button";
    return 0;
  }
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) {
    *why = "no display: DISPLAY is not set";
    return 0;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    *why = std::string("cannot open display \"") + name + "\"";
    return 0;
  }
  ReportLostConnection();
  int answer = 0;
  // Every X server has this font built in, whatever font files it has.
  if (XFontStruct* font = XLoadQueryFont(display, "fixed")) {
    {
      Dialog dialog(display, font, request);
      if (dialog.Create()) {
        if (shown) shown();
        answer = dialog.Run();
      }
      else
        *why = "cannot create the dialog window";
    }
    XFreeFont(display, font);
  } else {
    *why = "the X server has no font \"fixed\"";
  }
  XCloseDisplay(display);
  return answer;
}

int FallbackMessageBox(const char* reason, const MessageBoxRequest& request) {
  // told is static, so the notice that the plain box is being shown goes to standard error at most
  // once per process, and only once the box is actually on screen.
  static bool told = false;
  std::string why;
  const int answer = ShowFallbackDialog(request, &why, [&] {
    if (told) return;
    told = true;
    std::fprintf(stderr, "%s: the system message box cannot be shown (%s); showing a plain one\n",
                 program_invocation_short_name, reason && *reason ? reason : "no reason given");
    std::fflush(stderr);
  });
  // With answer 0, the title and message are printed after the reason from ShowFallbackDialog.
  if (answer != 0) return answer;
  // Nobody saw the box: its text is all the user gets.
  std::fprintf(stderr, "%s: no message box could be shown (%s)\n%s: [%s] %s\n",
               program_invocation_short_name, why.c_str(), program_invocation_short_name,
               request.title.c_str(), request.message.c_str());
  std::fflush(stderr);
  return 0;
}

}  // namespace platform::backend::x11
