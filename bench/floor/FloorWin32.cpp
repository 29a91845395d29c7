// The floor for start-up and memory on Windows: the least a plain Win32
// program costs that shows the game's window, written without the platform
// layer. One window with the 120 board cells (olive, the lakes maroon), the
// legend with its counters, the two role buttons, the two fields and their
// captions, in the game's places and font. With --empty the cells show no
// text, for reference. It runs until its window is closed or it is killed,
// as the game does.
#include <windows.h>

#include <cstring>
#include <string>

namespace {

constexpr COLORREF Olive = RGB(128, 128, 0);
constexpr COLORREF Maroon = RGB(128, 0, 0);
HFONT Font11 = nullptr;
HFONT Font13 = nullptr;

bool IsLake(int Row, int Col) { return Row >= 4 && Row <= 7 && (Col == 2 || Col == 3 || Col == 6 || Col == 7); }

std::wstring Widen(const char* Text) {
  const int Length = MultiByteToWideChar(CP_UTF8, 0, Text, -1, nullptr, 0);
  std::wstring Wide(std::size_t(Length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, Text, -1, Wide.data(), Length);
  Wide.resize(std::size_t(Length > 0 ? Length - 1 : 0));
  return Wide;
}

HWND Child(HWND Parent, const wchar_t* Class, const char* Text, DWORD Style, int Left, int Top, int Width, int Height,
           HFONT Font, int Id = 0, DWORD ExStyle = 0) {
  const HWND Window =
      CreateWindowExW(ExStyle, Class, Widen(Text).c_str(), WS_CHILD | WS_VISIBLE | Style, Left, Top, Width, Height,
                      Parent, reinterpret_cast<HMENU>(INT_PTR(Id)), GetModuleHandleW(nullptr), nullptr);
  SendMessageW(Window, WM_SETFONT, WPARAM(Font), FALSE);
  return Window;
}

// A label sized to its text, as the game's self-sizing labels are.
void Label(HWND Parent, const char* Text, int Left, int Top, HFONT Font) {
  const std::wstring Wide = Widen(Text);
  const HDC Canvas = GetDC(Parent);
  const HGDIOBJ Previous = SelectObject(Canvas, Font);
  RECT Needed{0, 0, 0, 0};
  DrawTextW(Canvas, Wide.c_str(), -1, &Needed, DT_CALCRECT | DT_NOPREFIX);
  SelectObject(Canvas, Previous);
  ReleaseDC(Parent, Canvas);
  Child(Parent, L"STATIC", Text, SS_NOPREFIX, Left, Top, Needed.right, Needed.bottom, Font);
}

LRESULT CALLBACK WindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  switch (Message) {
    case WM_CTLCOLORSTATIC: {
      // Cells carry their row and column in their number; other texts keep the window's colour.
      const int Id = GetDlgCtrlID(reinterpret_cast<HWND>(LParam));
      if (Id < 100 || Id >= 220) break;
      const int Cell = Id - 100;
      const HDC Canvas = reinterpret_cast<HDC>(WParam);
      SetBkMode(Canvas, TRANSPARENT);
      SetDCBrushColor(Canvas, IsLake(Cell / 10, Cell % 10) ? Maroon : Olive);
      return LRESULT(GetStockObject(DC_BRUSH));
    }
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: break;
  }
  return DefWindowProcW(Window, Message, WParam, LParam);
}

}  // namespace

int main(int argc, char** argv) {
  const bool Empty = argc > 1 && std::strcmp(argv[1], "--empty") == 0;
  WNDCLASSEXW Class{};
  Class.cbSize = sizeof Class;
  Class.lpfnWndProc = WindowProc;
  Class.hInstance = GetModuleHandleW(nullptr);
  Class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  Class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  Class.lpszClassName = L"TarvenkaFloor";
  RegisterClassExW(&Class);

  const DWORD Style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  RECT Outer{0, 0, 485, 457};
  AdjustWindowRectEx(&Outer, Style, FALSE, 0);
  const HWND Window = CreateWindowExW(0, Class.lpszClassName, L"Tarvenka", Style, 236, 131, Outer.right - Outer.left,
                                      Outer.bottom - Outer.top, nullptr, nullptr, Class.hInstance, nullptr);
  Font11 = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, EASTEUROPE_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
  Font13 = CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, EASTEUROPE_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");

  for (int i = 0; i < 120; ++i) {
    const std::string Text = Empty ? std::string() : std::to_string(i);
    Child(Window, L"STATIC", Text.c_str(), SS_CENTER | SS_CENTERIMAGE | SS_NOTIFY, 10 + 31 * (i % 10),
          10 + 31 * (i / 10), 30, 30, Font11, 100 + i);
  }
  static const char* const Legend[] = {"9 - Maršál", "8 - Generál",     "7 - Kapitán",     "6 - Kadet",
                                       "5 - Kaprál", "4 - Střelec",     "3 - Průzkumník ", "2 - Minér",
                                       "1 - Špión",  "M - Minové pole", "V - Vlajka"};
  static const char* const Counts[] = {"1", "1", "2", "3", "4", "5", "8", "6", "1", "8", "1"};
  for (int i = 0; i < 11; ++i) {
    Label(Window, Legend[i], 352, 64 + 24 * i, Font13);
    Label(Window, Counts[i], 456, 64 + 24 * i, Font13);
  }
  Child(Window, L"STATIC", "počet figur ", SS_NOPREFIX | SS_LEFTNOWORDWRAP, 432, 0, 53, 41, Font11);
  Label(Window, "protihráče ", 432, 40, Font11);
  Label(Window, "Sebrání vlajky soupeře vyhrává", 296, 432, Font11);
  Label(Window, "Port:", 72, 408, Font11);
  Label(Window, "IP:", 72, 432, Font11);
  Child(Window, L"BUTTON", "Server", WS_TABSTOP | BS_PUSHBUTTON, 0, 400, 65, 25, Font11, 1000);
  Child(Window, L"BUTTON", "Klient", WS_TABSTOP | BS_PUSHBUTTON, 0, 432, 65, 25, Font11, 1001);
  Child(Window, L"EDIT", "1234", WS_TABSTOP | ES_AUTOHSCROLL, 96, 408, 57, 21, Font11, 1002, WS_EX_CLIENTEDGE);
  Child(Window, L"EDIT", "", WS_TABSTOP | ES_AUTOHSCROLL, 96, 432, 81, 21, Font11, 1003, WS_EX_CLIENTEDGE);

  ShowWindow(Window, SW_SHOW);
  UpdateWindow(Window);
  MSG Message;
  while (GetMessageW(&Message, nullptr, 0, 0) > 0) {
    if (IsDialogMessageW(Window, &Message)) continue;
    TranslateMessage(&Message);
    DispatchMessageW(&Message);
  }
  return 0;
}
