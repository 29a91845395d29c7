// The Win32 backend's socket link from inside, for what Wine does not bring
// about as Windows does: the end of a connection announced while bytes still
// wait, and a link freed by its own reader then. Real loopback sockets.
#include <future>
#include <memory>
#include <new>
#include <string>

#include "GameFixture.h"
#include "SocketLink.h"
#include "vcl/Dialogs.h"

namespace {

std::string Pattern(std::size_t Size) {
  std::string Bytes(Size, '\0');
  for (std::size_t i = 0; i < Size; ++i) Bytes[i] = char(i * 7 % 251);
  return Bytes;
}

class SocketLinkTest : public GameFixture {
protected:
  void SetUp() override {
    GameFixture::SetUp();
    ASSERT_TRUE(Host.Listen());
  }

  void Connect(TSocketLink& Link) {
    in_addr Loopback{};
    Loopback.s_addr = htonl(INADDR_LOOPBACK);
    Link.Connect(Loopback, Host.Port(), 5000);
  }

  // Connects Link and takes the peer's end.
  void Open(TSocketLink& Link) {
    Connect(Link);
    Peer = Host.Accept();
    ASSERT_NE(Peer, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return Link.Open(); }));
  }

  // Wine announces the end of a connection only once all that came before it
  // has been read; Windows may announce it with bytes still waiting. Waits,
  // without handling it, for the link's read notification and puts the
  // announcement of the end in its place, on the link's own message. (The
  // layer's socket messages lie above WM_APP; the link's is the only one here.)
  static bool AnnounceEndUnread(const TSocketLink& Link) {
    const HWND Window = vcl::win32::MessageWindow();
    MSG Message;
    const bool Found = WaitFor([&] {
      return PeekMessageW(&Message, Window, WM_APP + 1, 0xBFFF, PM_REMOVE) && SOCKET(Message.wParam) == Link.Socket() &&
             WSAGETSELECTEVENT(Message.lParam) == FD_READ;
    });
    return Found && PostMessageW(Window, Message.message, Message.wParam, WSAMAKESELECTREPLY(FD_CLOSE, 0));
  }

  // Waits without handling any event.
  template <typename TCondition>
  static bool WaitFor(TCondition Condition) {
    for (int i = 0; i < 500; ++i) {
      if (Condition()) return true;
      Sleep(10);
    }
    return false;
  }

  TListener Host;
  std::unique_ptr<ScriptedPeer> Peer;
};

// Many reads' worth waits when the end is announced: all of it is offered to
// the reader before the link reports the end.
TEST_F(SocketLinkTest, EndAnnouncedWithMuchUnreadOffersAllOfItFirst) {
  TSocketLink Link;
  ASSERT_NO_FATAL_FAILURE(Open(Link));
  // Room for the whole text on this side, as a connection that has carried
  // much has; the system's first size holds less than two reads.
  const int Room = 4 * 1024 * 1024;
  setsockopt(Link.Socket(), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&Room), sizeof Room);
  std::string Got;
  std::size_t GotAtEnd = 0;
  bool Ended = false;
  Link.Events.Read = [&] { Got += Link.Receive(); };
  Link.Events.Closed = [&] {
    Ended = true;
    GotAtEnd = Got.size();
  };
  const std::string Text = Pattern(1024 * 1024);
  auto Sending = std::async(std::launch::async, [&] {
    const bool Sent = Peer->SendAll(Text);
    Peer->Close();
    return Sent;
  });
  const bool Announced = AnnounceEndUnread(Link);
  u_long Waiting = 0;
  const bool AllWait =
      WaitFor([&] { return ioctlsocket(Link.Socket(), FIONREAD, &Waiting) == 0 && Waiting == Text.size(); });
  // Should the system not hold it all, reading on lets the sender end.
  if (!AllWait) Link.Events.Read = [&] { Link.Receive(); };
  if (!Announced) Peer->Abort();
  const bool Finished = Announced && WaitUntil([&] { return Ended; });
  ASSERT_TRUE(Sending.get());
  ASSERT_TRUE(Announced);
  ASSERT_TRUE(AllWait) << Waiting << " of " << Text.size() << " bytes waited";
  ASSERT_TRUE(Finished);
  EXPECT_EQ(GotAtEnd, Text.size());
  EXPECT_TRUE(Got == Text);
}

// A box that the reader opens may free the link. The link's handling of the
// end must then leave it alone; where a new link took its memory, that one
// must not be touched either.
TEST_F(SocketLinkTest, LinkFreedInItsOwnReadersBoxIsLeftAlone) {
  // The memory that a freed link leaves soon holds a new one: here at once.
  struct TPlace {
    alignas(TSocketLink) unsigned char Memory[sizeof(TSocketLink)];
    TSocketLink* Live = new (Memory) TSocketLink;
    TSocketLink& Renew() {
      Live->~TSocketLink();
      return *(Live = new (Memory) TSocketLink);
    }
    ~TPlace() { Live->~TSocketLink(); }
  } Place;
  TSocketLink& First = *Place.Live;
  ASSERT_NO_FATAL_FAILURE(Open(First));
  std::string Got;
  First.Events.Read = [&] {
    Got += First.Receive();
    ShowMessage("Prohral jsi");
  };
  TSocketLink* Successor = nullptr;
  bool SuccessorEnded = false;
  WhileMessageShown = [&](const std::string&) {
    Successor = &Place.Renew();
    Successor->Events.Closed = [&] { SuccessorEnded = true; };
    Successor->Events.Failed = [&](int, bool) { SuccessorEnded = true; };
    Connect(*Successor);
  };
  Peer->Send("prohra");
  Peer->Close();
  ASSERT_TRUE(AnnounceEndUnread(First));

  ASSERT_TRUE(WaitUntil([&] { return Successor && (Successor->Open() || SuccessorEnded); }));
  EXPECT_EQ(Got, "prohra");
  EXPECT_EQ(Messages, std::vector<std::string>{"Prohral jsi"});
  EXPECT_TRUE(Successor->Open());
  EXPECT_FALSE(SuccessorEnded);
}

}  // namespace
