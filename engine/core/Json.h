/*
 * Builds the text by appending to one string as the calls arrive. Commas come from two pieces of
 * state: a stack with one flag per open container, and a flag raised by Key. The caller must pair
 * each Begin with its End, and give each Key exactly one value.
 */
#pragma once
// The game's JSON writer (the script driver's dump, the analytics queue): one line, keys in
// insertion order, fractional numbers to six significant digits.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace pg {

class JsonWriter {
public:
    // Sep runs before the push, so the comma belongs to the outer container.
    JsonWriter& BeginObject() { Sep(); out_ += '{'; first_.push_back(true); return *this; }
    JsonWriter& EndObject() { out_ += '}'; first_.pop_back(); return *this; }
    JsonWriter& BeginArray() { Sep(); out_ += '['; first_.push_back(true); return *this; }
    JsonWriter& EndArray() { out_ += ']'; first_.pop_back(); return *this; }
    JsonWriter& Key(const std::string& k) {
        Sep();
        String(k);
        out_ += ':';
        afterKey_ = true;
        return *this;
    }
    JsonWriter& Value(const std::string& s) { Sep(); String(s); return *this; }
    // Without this overload a string literal would convert to bool and be written as true.
    JsonWriter& Value(const char* s) { return Value(std::string(s)); }
    JsonWriter& Value(bool b) { Sep(); out_ += b ? "true" : "false"; return *this; }
    JsonWriter& Value(int v) { Sep(); out_ += std::to_string(v); return *this; }
    JsonWriter& Value(long v) { Sep(); out_ += std::to_string(v); return *this; }
    JsonWriter& Value(double v) {
        Sep();
        // JSON has no form for NaN or infinity. Large values turn to exponents: 1234567 becomes
        // 1.23457e+06.
        if (!std::isfinite(v)) {
            out_ += "null";
        } else {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.6g", v);
            out_ += buf;
        }
        return *this;
    }
    JsonWriter& Value(float v) { return Value(static_cast<double>(v)); }
    JsonWriter& Value(Vec3 v) {
        BeginArray();
        Value(v.x).Value(v.y).Value(v.z);
        return EndArray();
    }
    JsonWriter& Null() { Sep(); out_ += "null"; return *this; }
    // Inserts already formed JSON.
    JsonWriter& Raw(const std::string& json) { Sep(); out_ += json; return *this; }
    const std::string& Str() const { return out_; }

private:
    // For {"a":1,"b":2}, the first key clears the container's flag, each value uses up afterKey_,
    // and the second key finds the flag cleared and writes the comma.
    void Sep() {
        if (afterKey_) {
            afterKey_ = false;
            return;
        }
        if (!first_.empty()) {
            if (!first_.back()) out_ += ',';
            first_.back() = false;
        }
    }
    void String(const std::string& s) {
        out_ += '"';
        // Unsigned, so UTF-8 bytes from 0x80 up are not taken for negative control characters and
        // pass through unchanged.
        for (unsigned char c : s) {
            switch (c) {
                case '"': out_ += "\\\""; break;
                case '\\': out_ += "\\\\"; break;
                case '\n': out_ += "\\n"; break;
                case '\r': out_ += "\\r"; break;
                case '\t': out_ += "\\t"; break;
                default:
                    if (c < 0x20) {
                        char buf[8];
                        std::snprintf(buf, sizeof buf, "\\u%04x", c);
                        out_ += buf;
                    } else {
                        out_ += static_cast<char>(c);
                    }
            }
        }
        out_ += '"';
    }
    std::string out_;
    std::vector<bool> first_;
    bool afterKey_ = false;
};

}  // namespace pg
