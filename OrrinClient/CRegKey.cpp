/*
 * Holds all the values of an open key in memory and writes the whole set to its file at each
 * change. The typed setters turn their value into bytes and go through store, while the typed
 * queries go through read, which looks only at memory. A change is made on a copy that replaces
 * the values in memory once the file is saved, so the two stay in step when a save fails. create
 * must succeed first; without an open key the operations return REG_ERROR_INVALID_HANDLE.
 */
#include "OrrinClient/CRegKey.h"

#include <cstring>

CRegKey::~CRegKey() {
    close();
}

int CRegKey::create(ConfigRoot root, const char* path) {
    // A key already open is given up first, even if opening the new one then fails.
    close();
    name_ = path ? path : "";
    Key* key = new Key{ConfigKeyFile(root, path ? path : ""), {}};
    if (!key->file.create()) {
        delete key;
        return REG_ERROR_WRITE_FAULT;
    }
    key->file.load(key->values);
    key_ = key;
    return REG_OK;
}

void CRegKey::close() {
    delete key_;
    key_ = nullptr;
}

int CRegKey::store(const char* name, ConfigType type, const void* bytes, size_t count) {
    if (!key_) return REG_ERROR_INVALID_HANDLE;
    ConfigValues next = key_->values;
    ConfigValue& v = next[name ? name : ""];
    v.type = type;
    const auto* b = static_cast<const uint8_t*>(bytes);
    v.bytes.assign(b, b + count);
    if (!key_->file.save(next)) return REG_ERROR_WRITE_FAULT;
    key_->values = std::move(next);
    return REG_OK;
}

int CRegKey::setDword(const char* name, int value) {
    uint8_t b[4];
    std::memcpy(b, &value, 4);
    return store(name, ConfigType::Number, b, 4);
}

int CRegKey::setString(const char* name, const char* text) {
    if (!text) text = "";
    // The terminating zero is stored with the text, so "abc" takes 4 bytes.
    return store(name, ConfigType::Text, text, std::strlen(text) + 1);
}

int CRegKey::setBinary(const char* name, const void* bytes, int count) {
    // A negative count, or a null pointer with a positive one, stores an empty value: (nullptr, 8)
    // becomes 0 bytes.
    if (count < 0 || (count > 0 && !bytes)) count = 0;
    return store(name, ConfigType::Binary, bytes, static_cast<size_t>(count));
}

int CRegKey::read(const char* name, void* buffer, size_t capacity, size_t& got) {
    got = 0;
    if (!key_) return REG_ERROR_INVALID_HANDLE;
    auto it = key_->values.find(name ? name : "");
    if (it == key_->values.end()) return REG_ERROR_NOT_FOUND;
    // got is the full length even when the buffer is too small: a 300-byte value read into 200
    // bytes gives 300 and REG_ERROR_MORE_DATA, with nothing copied.
    got = it->second.bytes.size();
    if (got > capacity) return REG_ERROR_MORE_DATA;
    if (got) std::memcpy(buffer, it->second.bytes.data(), got);
    return REG_OK;
}

int CRegKey::queryDword(const char* name, int& value) {
    // Zeroed because a stored value may be shorter than 4 bytes; the bytes it lacks then read as
    // zero.
    uint8_t b[4] = {};
    size_t got = 0;
    int rc = read(name, b, sizeof b, got);
    if (rc == REG_OK) std::memcpy(&value, b, 4);
    return rc;
}

int CRegKey::queryString(const char* name, QEL_String& text) {
    std::string s;
    int rc = queryCString(name, s);
    if (rc == REG_OK) text = s.c_str();
    return rc;
}

int CRegKey::queryCString(const char* name, std::string& text) {
    char buf[STRING_LIMIT];
    size_t got = 0;
    int rc = read(name, buf, sizeof buf, got);
    // The stored bytes need not contain a zero, so the search for one stops at got.
    if (rc == REG_OK) text.assign(buf, strnlen(buf, got));
    return rc;
}

int CRegKey::queryBinary(const char* name, void* buffer, int& size) {
    size_t got = 0;
    int rc = read(name, buffer, size > 0 ? static_cast<size_t>(size) : 0, got);
    size = static_cast<int>(got);
    return rc;
}

int CRegKey::queryType(const char* name, ConfigType& type) {
    if (!key_) return REG_ERROR_INVALID_HANDLE;
    auto it = key_->values.find(name ? name : "");
    if (it == key_->values.end()) return REG_ERROR_NOT_FOUND;
    type = it->second.type;
    return REG_OK;
}

int CRegKey::deleteValue(const char* name) {
    if (!key_) return REG_ERROR_INVALID_HANDLE;
    ConfigValues next = key_->values;
    // A missing name returns before the file is written.
    if (next.erase(name ? name : "") == 0) return REG_ERROR_NOT_FOUND;
    if (!key_->file.save(next)) return REG_ERROR_WRITE_FAULT;
    key_->values = std::move(next);
    return REG_OK;
}
