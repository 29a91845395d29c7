#pragma once
// Private to the Win32 backend: hnetcfg's NAT traversal interfaces, declared
// from Windows' documentation, as MinGW-w64 ships no natupnp.h.
#include "Host.h"
// clang-format off
#include <oaidl.h>
// clang-format on

struct IStaticPortMapping : IDispatch {
  virtual HRESULT STDMETHODCALLTYPE get_ExternalIPAddress(BSTR* Address) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ExternalPort(long* Port) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_InternalPort(long* Port) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Protocol(BSTR* Protocol) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_InternalClient(BSTR* Client) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Enabled(VARIANT_BOOL* Enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Description(BSTR* Description) = 0;
  virtual HRESULT STDMETHODCALLTYPE EditInternalClient(BSTR Client) = 0;
  virtual HRESULT STDMETHODCALLTYPE Enable(VARIANT_BOOL Enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE EditDescription(BSTR Description) = 0;
  virtual HRESULT STDMETHODCALLTYPE EditInternalPort(long Port) = 0;
};

struct IStaticPortMappingCollection : IDispatch {
  virtual HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown** Enumerator) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Item(long ExternalPort, BSTR Protocol, IStaticPortMapping** Mapping) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Count(long* Count) = 0;
  virtual HRESULT STDMETHODCALLTYPE Remove(long ExternalPort, BSTR Protocol) = 0;
  virtual HRESULT STDMETHODCALLTYPE Add(long ExternalPort, BSTR Protocol, long InternalPort, BSTR InternalClient,
                                        VARIANT_BOOL Enabled, BSTR Description, IStaticPortMapping** Mapping) = 0;
};

struct IUPnPNAT : IDispatch {
  virtual HRESULT STDMETHODCALLTYPE get_StaticPortMappingCollection(IStaticPortMappingCollection** Collection) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DynamicPortMappingCollection(IUnknown** Collection) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_NATEventManager(IUnknown** Manager) = 0;
};

// CLSID_UPnPNAT and IID_IUPnPNAT.
inline constexpr CLSID UPnPNATClass = {0xae1e00aa, 0x3fd5, 0x403c, {0x8a, 0x27, 0x2b, 0xbd, 0xc3, 0x0c, 0xd0, 0xe1}};
inline constexpr IID UPnPNATInterface = {0xb171c812, 0xcc76, 0x485a, {0x94, 0xd8, 0xb6, 0xb3, 0xa2, 0x79, 0x4e, 0x99}};
