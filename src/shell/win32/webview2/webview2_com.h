// The little COM plumbing the WebView2 layer needs without WRL (which
// mingw-w64 lacks): an owning interface pointer and event handlers made
// from callables.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <type_traits>
#include <utility>

namespace vurn::shell::win32::webview2 {

// Owns one reference to a COM interface.
template <typename T>
class Com {
 public:
  Com() = default;
  Com(const Com& other) : p_(other.p_) {
    if (p_) p_->AddRef();
  }
  Com(Com&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  Com& operator=(Com other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~Com() {
    if (p_) p_->Release();
  }
  // Takes a reference the caller already holds.
  static Com adopt(T* p) {
    Com com;
    com.p_ = p;
    return com;
  }
  // Adds a reference of its own.
  static Com share(T* p) {
    if (p) p->AddRef();
    return adopt(p);
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For calls that hand out a reference.
  T** put() {
    *this = Com();
    return &p_;
  }
  // The same object under another interface, or none.
  template <typename U>
  Com<U> as(REFIID iid) const {
    Com<U> other;
    if (p_) p_->QueryInterface(iid, reinterpret_cast<void**>(other.put()));
    return other;
  }

 private:
  T* p_ = nullptr;
};

// A COM object implementing one interface (besides IUnknown), reference
// counted and deleted with its last reference.
template <typename Interface>
class ComObject : public Interface {
 public:
  explicit ComObject(REFIID iid) : iid_(iid) {}
  virtual ~ComObject() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, iid_)) {
      *out = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 private:
  IID iid_;
  std::atomic<ULONG> references_{1};
};

// A handler interface (one Invoke method) implemented by a callable.
template <typename Interface, typename... Args>
class Handler final : public ComObject<Interface> {
 public:
  Handler(REFIID iid, std::function<HRESULT(Args...)> invoke)
      : ComObject<Interface>(iid), invoke_(std::move(invoke)) {}
  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return invoke_(args...); }

 private:
  std::function<HRESULT(Args...)> invoke_;
};

template <typename Interface, typename... Args>
Com<Interface> handler(REFIID iid, std::type_identity_t<std::function<HRESULT(Args...)>> invoke) {
  return Com<Interface>::adopt(new Handler<Interface, Args...>(iid, std::move(invoke)));
}

}  // namespace vurn::shell::win32::webview2
