#pragma once
// Non-blocking TCP components. Every event arrives on the user-interface
// thread, one at a time, also while a modal message box is open.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/Classes.h"

enum TErrorEvent { eeGeneral, eeSend, eeReceive, eeConnect, eeDisconnect, eeAccept };

class TSocketLink;

class TCustomWinSocket : public TObject {
public:
  ~TCustomWinSocket() override;

  // Sends the bytes unchanged; on a connection that is not open it does nothing.
  int SendText(std::string_view Text);
  std::string ReceiveText();
  int ReceiveLength() const;
  // Reverse lookup of the peer's address; empty when it finds no name.
  std::string RemoteHost() const;
  std::string RemoteAddress() const;
  bool Connected() const;
  void Close();

private:
  friend class TSocketLink;
  explicit TCustomWinSocket(std::unique_ptr<TSocketLink> Link);
  std::unique_ptr<TSocketLink> FLink;
};

using TSocketNotifyEvent = std::function<void(TObject* Sender, TCustomWinSocket* Socket)>;
using TSocketErrorEvent =
    std::function<void(TObject* Sender, TCustomWinSocket* Socket, TErrorEvent ErrorEvent, int& ErrorCode)>;

class TServerListener;

class TServerSocket : public TComponent {
public:
  explicit TServerSocket(TComponent* AOwner);
  ~TServerSocket() override;

  int Port() const { return FPort; }
  void SetPort(int Value);
  bool Active() const;
  // Listens on all local IPv4 addresses; throws ESocketError when it cannot.
  void SetActive(bool Value);

  TSocketNotifyEvent OnClientConnect;
  TSocketNotifyEvent OnClientDisconnect;
  TSocketNotifyEvent OnClientRead;
  TSocketErrorEvent OnClientError;

private:
  friend class TServerListener;
  int FPort = 0;
  std::unique_ptr<TServerListener> FListener;
};

class TClientSocket : public TComponent {
public:
  explicit TClientSocket(TComponent* AOwner);
  ~TClientSocket() override;

  int Port() const { return FPort; }
  void SetPort(int Value);
  const std::string& Address() const { return FAddress; }
  void SetAddress(const std::string& Value);
  // True only while the connection is open.
  bool Active() const;
  // Starts connecting to Address:Port; throws ESocketError on an unusable address.
  void SetActive(bool Value);
  // The same connection object for the component's whole life.
  TCustomWinSocket* Socket() const { return FSocket.get(); }

  TSocketNotifyEvent OnRead;
  TSocketErrorEvent OnError;

private:
  friend class TSocketLink;
  int FPort = 0;
  std::string FAddress;
  std::unique_ptr<TCustomWinSocket> FSocket;
};
