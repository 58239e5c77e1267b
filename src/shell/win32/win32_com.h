// COM on the calling thread for as long as one call needs it. The system's
// dialogs and shell launches need a single-threaded apartment; a thread that
// already has one keeps it, and one in the multithreaded apartment stays so.
#pragma once

#include <objbase.h>

namespace vurn::shell::win32 {

class ComApartment {
 public:
  ComApartment()
      : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ~ComApartment() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

  // False only when the thread is in the multithreaded apartment.
  bool single_threaded() const { return result_ != RPC_E_CHANGED_MODE; }

 private:
  HRESULT result_;
};

}  // namespace vurn::shell::win32
