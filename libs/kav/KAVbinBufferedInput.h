// Parser framework - byte input from a file or a memory block, with typed reads in either byte order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "KAVappliInterface.h"
#include "KAVfileAccess.h"

class KAVinputFeeder;

// Byte order of the multi-byte typed reads.
enum KAVendianness { KAV_LITTLE_ENDIAN = 0, KAV_BIG_ENDIAN = 1 };

// Reads an input front to back through one fixed-size window: a file through a
// buffer refilled with large read() calls, or a memory block as a single window.
// An input that cannot be repositioned (a pipe, a device, a socket) or that is
// compressed (gzip, zstd: told by its first bytes, not by its name) is read
// and decoded on a thread of its own into memory, where every byte it has
// delivered is kept: it reads as a memory block that fills as it arrives.
//
// End of input: a read that needs more bytes than remain consumes what remains,
// delivers zeros (a zero byte, a zero value) and sets the end-of-input state that
// Eof() reports. A skip past the end stops at the end and sets the same state.
// Only Rewind() and opening another input clear it.
//
// A failed read or seek of the file is kept apart from the end: IoError()
// holds its errno, and from then on the input acts as if it ended there (the
// bytes already in the window are read, then every read and skip finds the
// end; Want past them and Rewind fail), so that a reader stops without
// knowing of the failure. A read that delivers fewer bytes than asked and an
// interrupted read are neither: the input reads on.
class KAVbinBufferedInput {
public:
  // Size of the file window; memory inputs are served whole.
  static constexpr std::size_t kBufferSize = std::size_t(1) << 20;

  // The window of the files opened from now on, in bytes (0: kBufferSize, the
  // default). A small window makes readers meet its ends often; for tests.
  void SetWindowSize(std::size_t bytes) { windowSize = bytes > 0 ? bytes : kBufferSize; }
  // Enlarges the window of the open file to `bytes`, keeping the unread
  // bytes, for a reader that works on long stretches of the window at once.
  // A window never shrinks, and a memory input is one window already. False,
  // with the window as it was, when the memory cannot be had.
  bool Reserve(std::size_t bytes);

  KAVbinBufferedInput();
  ~KAVbinBufferedInput();
  KAVbinBufferedInput(const KAVbinBufferedInput&) = delete;
  KAVbinBufferedInput& operator=(const KAVbinBufferedInput&) = delete;

  // Opens a file for reading: a regular file, or a pipe, a FIFO, a socket or
  // a device, which are read to their end into memory. Returns 0, or an
  // errno value with the reason in Error(); a directory is refused.
  int Open(const char* path);
  // Opens the process's standard input as Open opens a file.
  int OpenStandardInput();
  // Serves a copy of the given bytes as the input. When no copy can be
  // made, the input is empty and failed with ENOMEM, not merely ended.
  void OpenMemory(const void* data, std::size_t size);
  // Releases the file or the bytes; the input is then empty.
  void Close();
  bool IsOpen() const { return isOpen; }
  // Why the last Open failed; empty after a success.
  const char* Error() const { return error.c_str(); }
  // The errno of the read or seek of the file that failed (ENOMEM for bytes
  // that could not be copied), 0 while none has. Only opening an input
  // clears it.
  int IoError() const { return ioError; }
  // Why a compressed input ended before its proper end ("gzip data cut
  // short", "zstd data damaged: ..."), once its decoding has finished: what
  // was decoded before is read as the whole input, and nothing counts as
  // failed. Empty for an input that is not compressed or is whole.
  std::string Damage() const;
  // Waits until a streamed input has ended, all of it read and decoded,
  // and makes its failure the input's (IoError), so that a stream that ran
  // out of memory behind the last byte a reader needed still fails. Returns
  // at once for other inputs.
  void WaitForEnd();
  // Whether the input is read through memory that fills as it arrives.
  bool IsStreamed() const { return feeder != nullptr; }
  // Whether a streamed input's bytes are still arriving while readers may
  // already read them: its length was declared and its thread has not
  // finished reading and decoding it.
  bool IsArriving() const;
  // The calls the input makes on its file, for this and later opens; null
  // puts the system calls back. The caller keeps `calls`, which must outlive
  // its use.
  void SetFileAccess(KAVfileAccess* calls) { access = calls ? calls : &KAVfileAccess::System(); }

  // Where the input reports, as the stage "reading", the part of a file
  // loaded so far: once per window, so small files and memory inputs make no
  // reports. Null (the default) reports nothing.
  void SetProgress(KAVappliInterface* listener) { progress = listener; }

  void SetInputEndianness(KAVendianness order);
  KAVendianness GetInputEndianness() const { return order; }
  // True when multi-byte values must be byte-swapped for this machine.
  bool SwapsBytes() const { return swap; }

  bool Eof() const { return eof; }
  // Bytes in the input, as known when it was opened: a streamed input's
  // declared length, or, when it declares none, its length once all of it
  // has arrived, which this waits for.
  std::uint64_t Size() const { return feeder ? StreamSize() : size; }
  // Offset of the next byte to read.
  std::uint64_t Position() const { return windowEnd - std::uint64_t(end - cur); }
  std::uint64_t BytesLeft() const {
    const std::uint64_t total = Size();
    return Position() < total ? total - Position() : 0;
  }
  // Back to the first byte, with the end-of-input state cleared. False, with
  // the input failed, when the file cannot be repositioned; false too once
  // the input has failed.
  bool Rewind();

  // In-place access for readers that decode straight from the window: the
  // next unread byte, and how many bytes follow it in the window.
  const char* Data() const { return cur; }
  std::size_t Available() const { return std::size_t(end - cur); }
  // Consumes n bytes of the window, n <= Available().
  void Advance(std::size_t n) { cur += n; }
  // Makes at least n bytes available in the window when the input still
  // holds them and the window can: the unread rest moves to the front of the
  // window and more of the file is read behind it. Never sets the
  // end-of-input state; false leaves every byte unread for the reads above.
  bool Want(std::size_t n) { return Available() >= n || WantSlow(n); }

  // Access for readers that decode parts of the input on other threads,
  // ahead of the read position; neither call changes the input's state, so
  // any number of threads may make them at once while no other member is
  // called. The bytes [offset, offset + n) of the input where they all lie
  // in the window (a memory input is one window), or null. A streamed input
  // is one window too: the call waits until the bytes have arrived, and is
  // null only for bytes the input turned out not to have.
  const char* WindowAt(std::uint64_t offset, std::size_t n) const;
  // Copies the bytes [offset, offset + n) of the input into `destination`
  // and returns how many it copied: fewer when the input ends or the file
  // cannot be read there. A failure is not recorded: the reads above meet
  // it in their turn.
  std::size_t ReadAt(std::uint64_t offset, void* destination, std::size_t n) const;

  // One byte into c; false (c = 0, end-of-input set) when none is left.
  bool ReadByte(char& c) {
    if (cur != end) {
      c = *cur++;
      return true;
    }
    return ReadByteSlow(c);
  }
  // Copies up to n bytes; the bytes past the end of the input are zeros.
  // Returns the number of input bytes copied.
  std::size_t ReadBytes(void* destination, std::size_t n);
  // Moves past n bytes, or to the end. Returns the number of bytes passed.
  std::uint64_t SkipBytes(std::uint64_t n);

  bool ReadInt8(signed char& value) {
    char c;
    bool ok = ReadByte(c);
    value = static_cast<signed char>(c);
    return ok;
  }
  bool ReadInt16(std::int16_t& value) {
    std::uint16_t bits;
    bool ok = ReadRaw(bits);
    if (swap) bits = __builtin_bswap16(bits);
    std::memcpy(&value, &bits, sizeof bits);
    return ok;
  }
  bool ReadInt32(std::int32_t& value) {
    std::uint32_t bits;
    bool ok = ReadRaw(bits);
    if (swap) bits = __builtin_bswap32(bits);
    std::memcpy(&value, &bits, sizeof bits);
    return ok;
  }
  bool ReadFloat(float& value) {
    std::uint32_t bits;
    bool ok = ReadRaw(bits);
    if (swap) bits = __builtin_bswap32(bits);
    std::memcpy(&value, &bits, sizeof bits);
    return ok;
  }
  bool ReadDouble(double& value) {
    std::uint64_t bits;
    bool ok = ReadRaw(bits);
    if (swap) bits = __builtin_bswap64(bits);
    std::memcpy(&value, &bits, sizeof bits);
    return ok;
  }

private:
  template <typename U>
  bool ReadRaw(U& bits) {
    if (std::size_t(end - cur) >= sizeof(U)) {
      std::memcpy(&bits, cur, sizeof(U));
      cur += sizeof(U);
      return true;
    }
    if (ReadBytes(&bits, sizeof(U)) == sizeof(U)) return true;
    bits = 0;  // a value cut off by the end of the input reads as zero
    return false;
  }
  bool ReadByteSlow(char& c);
  // Binds an open descriptor, which it takes; `shared`: a copy of the
  // process's standard input, whose file status flags are left as they are.
  int OpenDescriptor(int file, bool shared);
  // Starts a feeder on the descriptor, for a streamed input.
  int OpenStream(int file, bool regular, std::uint64_t fileSize);
  // Waits until the stream holds `bytes` bytes or has ended, and makes what
  // it holds the window; false when no more came.
  bool ReadMoreFromStream(std::uint64_t bytes);
  std::uint64_t StreamSize() const;
  bool WantSlow(std::size_t n);
  // Reads more of the file into the window behind `end`; false at the end
  // of the file or once the input has failed.
  bool ReadMore();
  // Records the failure of a read or seek; the first one is kept.
  void Fail(int code);
  // Loads the next window of a file; false at the end of the input.
  bool Fill();
  void Reset();

  const char* cur;            // next unread byte of the window
  const char* end;            // end of the window's valid bytes
  std::uint64_t windowEnd;    // input offset of `end`
  std::uint64_t size;
  char* storage;              // the file window or the copied memory block
  std::size_t storageSize;
  std::size_t windowSize = kBufferSize;  // the window of files opened next
  int fd;                     // -1 for a memory input
  bool isOpen;
  bool eof;
  bool swap;                  // the byte order differs from the machine's
  KAVendianness order;
  KAVappliInterface* progress;
  KAVfileAccess* access;      // never null
  std::unique_ptr<KAVinputFeeder> feeder;  // a streamed input's, whose store holds the window
  int ioError;
  std::string error;
};
