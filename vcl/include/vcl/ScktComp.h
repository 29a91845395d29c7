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
using TAddressEvent = std::function<void(TObject* Sender, const std::string& Address)>;

class TServerListener;
namespace vcl {
class TPortMapper;
}

class TServerSocket : public TComponent {
public:
  explicit TServerSocket(TComponent* AOwner);
  ~TServerSocket() override;

  int Port() const { return FPort; }
  void SetPort(int Value);
  bool Active() const;
  // Listens on all local IPv4 addresses; throws ESocketError when it cannot.
  // Listening, it also asks the home router to forward the port here
  // (vcl/PortMapping.h), without waiting for the answer.
  void SetActive(bool Value);
  // Has the router's forwarding taken back; the server and its connections stay.
  void EndPortMapping();

  TSocketNotifyEvent OnClientConnect;
  TSocketNotifyEvent OnClientDisconnect;
  TSocketNotifyEvent OnClientRead;
  TSocketErrorEvent OnClientError;
  // The router's public address, once it forwards the port, when that
  // address can be reached from outside.
  TAddressEvent OnPublicAddress;

private:
  friend class TServerListener;
  int FPort = 0;
  std::unique_ptr<TServerListener> FListener;
  std::unique_ptr<vcl::TPortMapper> FMapper;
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
