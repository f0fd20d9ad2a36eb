// One open key of the client's settings store (platform/config). Callers make one on the stack,
// create (open or make) a key, read and write values and close it, or let the destructor close
// it. Every operation returns the error code of the registry call it replaces: 0 on success.
// A null value name is the key's default value.
#pragma once

#include <cstdint>
#include <string>

#include "platform/config/ConfigStore.h"
#include "qel/foundation/QEL_String.h"

constexpr int REG_OK = 0;
constexpr int REG_ERROR_NOT_FOUND = 2;       // a missing value
constexpr int REG_ERROR_INVALID_HANDLE = 6;  // no key open
constexpr int REG_ERROR_WRITE_FAULT = 29;    // the key file could not be replaced
constexpr int REG_ERROR_MORE_DATA = 234;     // the value is longer than the buffer

class CRegKey {
public:
    // Bytes the two string reads take at most, terminating zero included.
    static constexpr int STRING_LIMIT = 200;

    CRegKey() = default;
    virtual ~CRegKey();
    CRegKey(const CRegKey&) = delete;
    CRegKey& operator=(const CRegKey&) = delete;

    // Opens root\path, making it when missing. Keys persist: settings survive a restart.
    int create(ConfigRoot root, const char* path);
    void close();
    bool isOpen() const { return key_ != nullptr; }
    const QEL_String& keyName() const { return name_; }

    int setDword(const char* name, int value);
    int setString(const char* name, const char* text);
    int setBinary(const char* name, const void* bytes, int count);
    // The out value changes only on success (reads at most 4 bytes, of any type).
    int queryDword(const char* name, int& value);
    // At most STRING_LIMIT bytes; the text up to its first zero. Unchanged on failure.
    int queryString(const char* name, QEL_String& text);
    int queryCString(const char* name, std::string& text);
    // size: in the buffer's capacity, out the bytes read (or needed, with REG_ERROR_MORE_DATA).
    int queryBinary(const char* name, void* buffer, int& size);
    // The kind of a stored value; unchanged on failure.
    int queryType(const char* name, ConfigType& type);
    // Removes a value; REG_ERROR_NOT_FOUND when there is none.
    int deleteValue(const char* name);

private:
    int store(const char* name, ConfigType type, const void* bytes, size_t count);
    // The raw value into the buffer; the code of the read.
    int read(const char* name, void* buffer, size_t capacity, size_t& got);

    struct Key {
        ConfigKeyFile file;
        ConfigValues values;
    };
    Key* key_ = nullptr;
    QEL_String name_;
};
