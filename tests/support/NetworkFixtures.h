#pragma once
// The main window in a role, against a scripted opponent over real loopback
// sockets.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "Images.h"
#include "game/Unit2.h"
#include "vcl/Forms.h"
#include "window/Unit1.h"

inline bool Shown(const std::vector<std::string>& Messages, const std::string& Text) {
  return std::ranges::find(Messages, Text) != Messages.end();
}

class ServerTest : public GameFixture {
protected:
  void SetUp() override {
    GameFixture::SetUp();
    Form1->Edit1->SetText(std::to_string(Port));
    Form1->Button1->Click();
    ASSERT_EQ(Role(), TRole::Server) << (Messages.empty() ? "" : Messages.back());
  }

  // Connects the opponent and waits until the server has announced it.
  void Join(ScriptedPeer& Peer) {
    const std::size_t Before = Messages.size();
    ASSERT_TRUE(Peer.Connect(Port));
    ASSERT_TRUE(WaitUntil([&] { return Messages.size() > Before; }));
  }

  const int Port = FreePort();
  ScriptedPeer Client;
};

class PlayingServerTest : public ServerTest {
protected:
  void SetUp() override {
    ServerTest::SetUp();
    PlaceAll(8);
    Join(Client);
    Client.Send(SetupImage(0));
    ASSERT_EQ(Client.WaitReceived(BoardSize).size(), BoardSize);
    ASSERT_TRUE(WaitUntil([] { return MyTurn; }));
    Client.Forget();
  }

  // The client's image after its piece at From stepped to To.
  static std::string ClientMove(int From, int To) {
    std::string Image = SetupImage(0);
    for (int i = 80; i < 120; ++i) Image[i] = char(SetupOrder[i - 80] | 0x80);
    std::swap(Image[From], Image[To]);
    return Image;
  }
};

class ClientTest : public GameFixture {
protected:
  void SetUp() override {
    GameFixture::SetUp();
    ASSERT_TRUE(Host.Listen());
    Form1->Edit1->SetText(std::to_string(Host.Port()));
    Form1->Edit2->SetText("127.0.0.1");
    Form1->Button2->Click();
    Server = Host.Accept();
    ASSERT_NE(Server, nullptr);
    ASSERT_TRUE(WaitUntil([] { return Role() == TRole::Client; }));
  }

  std::string ReadFromClient(std::size_t Count) { return Server->Take(Count); }
  void Send(const std::string& Bytes) { Server->Send(Bytes); }

  TListener Host;
  std::unique_ptr<ScriptedPeer> Server;
};
