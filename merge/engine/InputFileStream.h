// A raw, read-only file stream: bytes exactly as stored, with read errors told apart from the end
// of the file (which the standard streams cannot do).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

class InputFileStream {
  public:
    InputFileStream() = default;
    ~InputFileStream() { close(); }
    InputFileStream(const InputFileStream&) = delete;
    InputFileStream& operator=(const InputFileStream&) = delete;

    // Opens a regular file, or /dev/null (a file with no bytes), for reading; false for a
    // missing, unreadable or other non-regular file.
    bool open(const std::string& fileName);
    bool isOpen() const { return fd_ >= 0; }
    // Length in bytes found by seeking to the end (and back to the start); -1 on failure.
    int64_t length();
    // Reads up to `count` bytes. Returns the number read; `failed` is set when reading stopped for
    // another reason than the end of the file.
    uint64_t read(char* buffer, uint64_t count, bool& failed);
    void close();

    // Replaces the system's read for every stream (tests make reads fail part-way with it); an
    // empty function restores it.
    using ReadFunction = std::function<long(int fd, void* buffer, unsigned long count)>;
    static void SetReadFunction(ReadFunction function);

  private:
    int fd_ = -1;
};
