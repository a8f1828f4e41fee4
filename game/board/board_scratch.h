// Borrowing one of the board's reusable buffers: the outermost caller gets the
// shared buffer; a call made while it is borrowed (a callback reentering the
// board) gets a fresh local one instead, so nothing is ever overwritten under
// a caller's feet. Included by the board's .cpp files only.
#pragma once

namespace Tessel::Game::Common {

template <typename T>
class ScratchBorrow {
 public:
  ScratchBorrow(T& shared, bool& busy) : busy_(busy), wasBusy_(busy), buffer_(wasBusy_ ? local_ : shared) {
    busy_ = true;
  }
  ~ScratchBorrow() { busy_ = wasBusy_; }
  ScratchBorrow(const ScratchBorrow&) = delete;
  ScratchBorrow& operator=(const ScratchBorrow&) = delete;

  T& operator*() { return buffer_; }
  T* operator->() { return &buffer_; }

 private:
  bool& busy_;
  bool wasBusy_;
  T local_{};  // empty containers: no allocation unless used
  T& buffer_;
};

}  // namespace Tessel::Game::Common
