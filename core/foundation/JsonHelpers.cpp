#include "core/foundation/JsonHelpers.h"

#include "core/foundation/Logger.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/reflection.h>
#include <google/protobuf/util/json_util.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaType>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <set>
#include <string>

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

namespace {

// A string as a JSON string literal, escaped by Qt's own writer.
QByteArray quotedJsonString(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2); // strip "[" and "]"
}

// ---- protobuf JSON printer over reflection -----------------------------------------------
// protobuf 3.21's printer always quotes 64-bit integers and refuses messages that lack a
// required field; this one writes what the library writes otherwise, byte for byte.

// Code points the library writes as \u escapes although they are valid UTF-8: invisible
// format characters, so that the text shows what it holds.
bool libraryEscapes(char32_t c)
{
    return (c >= 0x80 && c <= 0x9F) || c == 0xAD || (c >= 0x600 && c <= 0x603) || c == 0x6DD
        || c == 0x70F || c == 0x17B4 || c == 0x17B5 || (c >= 0x200B && c <= 0x200F)
        || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) || (c >= 0x206A && c <= 0x206F)
        || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB) || (c >= 0x1D173 && c <= 0x1D17A) || c == 0xE0001
        || (c >= 0xE0020 && c <= 0xE007F);
}

void appendUnicodeEscape(std::string& out, unsigned unit)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\u%04x", unit);
    out += buf;
}

// Reads one UTF-8 sequence at s[i]; returns its length, or 0 when the bytes there are no
// valid sequence (overlong forms, surrogates and values above U+10FFFF included).
int decodeUtf8(const std::string& s, size_t i, char32_t* cp)
{
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    const size_t left = s.size() - i;
    auto cont = [&](size_t k) { return (b(k) & 0xC0) == 0x80; };
    if (c < 0x80) {
        *cp = c;
        return 1;
    }
    if (c >= 0xC2 && c <= 0xDF && left >= 2 && cont(i + 1)) {
        *cp = ((c & 0x1Fu) << 6) | (b(i + 1) & 0x3Fu);
        return 2;
    }
    if (c >= 0xE0 && c <= 0xEF && left >= 3 && cont(i + 1) && cont(i + 2)) {
        const char32_t v = ((c & 0x0Fu) << 12) | ((b(i + 1) & 0x3Fu) << 6) | (b(i + 2) & 0x3Fu);
        if (v < 0x800 || (v >= 0xD800 && v <= 0xDFFF))
            return 0;
        *cp = v;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4 && left >= 4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
        const char32_t v = ((c & 0x07u) << 18) | ((b(i + 1) & 0x3Fu) << 12) | ((b(i + 2) & 0x3Fu) << 6)
            | (b(i + 3) & 0x3Fu);
        if (v < 0x10000 || v > 0x10FFFF)
            return 0;
        *cp = v;
        return 4;
    }
    return 0;
}

// Bytes that are no valid UTF-8 are left out, so the output is always valid JSON.
void appendJsonString(std::string& out, const std::string& s)
{
    out += '"';
    for (size_t i = 0; i < s.size();) {
        char32_t c = 0;
        const int len = decodeUtf8(s, i, &c);
        if (len == 0) {
            ++i;
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '<': out += "\\u003c"; break;
        case '>': out += "\\u003e"; break;
        default:
            if (c < 0x20 || c == 0x7F || libraryEscapes(c)) {
                if (c >= 0x10000) {
                    const char32_t v = c - 0x10000;
                    appendUnicodeEscape(out, 0xD800 + (v >> 10));
                    appendUnicodeEscape(out, 0xDC00 + (v & 0x3FF));
                } else {
                    appendUnicodeEscape(out, c);
                }
            } else {
                out.append(s, i, static_cast<size_t>(len));
            }
        }
        i += static_cast<size_t>(len);
    }
    out += '"';
}

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void appendBase64(std::string& out, const std::string& bytes)
{
    out += '"';
    size_t i = 0;
    const auto at = [&](size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[k])); };
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned v = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += kBase64[(v >> 6) & 63];
        out += kBase64[v & 63];
    }
    if (bytes.size() - i == 1) {
        const unsigned v = at(i) << 16;
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += "==";
    } else if (bytes.size() - i == 2) {
        const unsigned v = (at(i) << 16) | (at(i + 1) << 8);
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += kBase64[(v >> 6) & 63];
        out += '=';
    }
    out += '"';
}

// Shortest of %.15g / %.17g (doubles) or %.6g / %.9g (floats) that reads back exactly,
// as the library prints them; non-finite values are the strings of the JSON mapping.
template <typename T>
void appendFloating(std::string& out, T value, int shortDigits, int longDigits)
{
    if (std::isnan(value)) {
        out += "\"NaN\"";
        return;
    }
    if (std::isinf(value)) {
        out += value > 0 ? "\"Infinity\"" : "\"-Infinity\"";
        return;
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.*g", shortDigits, static_cast<double>(value));
    T back;
    if constexpr (std::is_same_v<T, float>)
        back = std::strtof(buf, nullptr);
    else
        back = std::strtod(buf, nullptr);
    if (back != value)
        std::snprintf(buf, sizeof buf, "%.*g", longDigits, static_cast<double>(value));
    // A locale with a decimal comma must not leak into JSON.
    for (char* p = buf; *p; ++p)
        if (*p == ',')
            *p = '.';
    out += buf;
}

bool fitsDouble(long long v)
{
    const double d = static_cast<double>(v);
    return d < 9223372036854775808.0 && static_cast<long long>(d) == v;
}

bool fitsDouble(unsigned long long v)
{
    const double d = static_cast<double>(v);
    return d < 18446744073709551616.0 && static_cast<unsigned long long>(d) == v;
}

template <typename T>
void appendInt64(std::string& out, T value, bool bare)
{
    const std::string digits = std::to_string(value);
    if (bare && fitsDouble(value)) {
        out += digits;
    } else {
        out += '"';
        out += digits;
        out += '"';
    }
}

class Printer {
public:
    explicit Printer(bool bareInt64)
        : bareInt64_(bareInt64)
    {
    }

    bool print(const Message& message, std::string& out)
    {
        if (isWellKnown(message.GetDescriptor()))
            return printWellKnown(message, out);
        const Reflection* refl = message.GetReflection();
        std::vector<const FieldDescriptor*> fields;
        refl->ListFields(message, &fields); // ascending field numbers, as the library writes
        out += '{';
        bool first = true;
        for (const FieldDescriptor* field : fields) {
            if (field->is_extension())
                continue; // the library's type resolver does not know extensions either
            if (!first)
                out += ',';
            first = false;
            appendJsonString(out, field->name());
            out += ':';
            if (field->is_map()) {
                if (!printMap(message, field, out))
                    return false;
            } else if (field->is_repeated()) {
                out += '[';
                const int n = refl->FieldSize(message, field);
                for (int i = 0; i < n; ++i) {
                    if (i)
                        out += ',';
                    if (!printValue(message, field, i, out))
                        return false;
                }
                out += ']';
            } else if (!printValue(message, field, -1, out)) {
                return false;
            }
        }
        out += '}';
        return true;
    }

    std::string error;

private:
    static bool isWellKnown(const Descriptor* d)
    {
        static const std::set<std::string> names = {
            "google.protobuf.Any", "google.protobuf.Timestamp", "google.protobuf.Duration",
            "google.protobuf.FieldMask", "google.protobuf.Struct", "google.protobuf.Value",
            "google.protobuf.ListValue", "google.protobuf.DoubleValue", "google.protobuf.FloatValue",
            "google.protobuf.Int64Value", "google.protobuf.UInt64Value", "google.protobuf.Int32Value",
            "google.protobuf.UInt32Value", "google.protobuf.BoolValue", "google.protobuf.StringValue",
            "google.protobuf.BytesValue",
        };
        return names.count(d->full_name()) > 0;
    }

    // Timestamps, durations, Any, Struct and the wrappers have JSON forms of their own:
    // leave them to the library, except the 64-bit wrappers, which follow bareInt64.
    bool printWellKnown(const Message& message, std::string& out)
    {
        const std::string& name = message.GetDescriptor()->full_name();
        if (name == "google.protobuf.Int64Value" || name == "google.protobuf.UInt64Value") {
            const FieldDescriptor* value = message.GetDescriptor()->FindFieldByNumber(1);
            if (value != nullptr && !value->is_repeated())
                return printValue(message, value, -1, out);
        }
        google::protobuf::util::JsonPrintOptions options;
        options.add_whitespace = false;
        options.always_print_primitive_fields = false;
        options.always_print_enums_as_ints = true;
        options.preserve_proto_field_names = true;
        std::string text;
        try {
            const auto status = google::protobuf::util::MessageToJsonString(message, &text, options);
            if (!status.ok()) {
                error = status.ToString();
                return false;
            }
        } catch (const std::exception& e) {
            error = e.what();
            return false;
        }
        out += text;
        return true;
    }

    bool printMap(const Message& message, const FieldDescriptor* field, std::string& out)
    {
        const Reflection* refl = message.GetReflection();
        const FieldDescriptor* keyField = field->message_type()->map_key();
        const FieldDescriptor* valueField = field->message_type()->map_value();
        out += '{';
        const int n = refl->FieldSize(message, field);
        for (int i = 0; i < n; ++i) {
            const Message& entry = refl->GetRepeatedMessage(message, field, i);
            const Reflection* er = entry.GetReflection();
            if (i)
                out += ',';
            switch (keyField->cpp_type()) {
            case FieldDescriptor::CPPTYPE_STRING: appendJsonString(out, er->GetString(entry, keyField)); break;
            case FieldDescriptor::CPPTYPE_BOOL: out += er->GetBool(entry, keyField) ? "\"true\"" : "\"false\""; break;
            case FieldDescriptor::CPPTYPE_INT32: out += '"' + std::to_string(er->GetInt32(entry, keyField)) + '"'; break;
            case FieldDescriptor::CPPTYPE_UINT32: out += '"' + std::to_string(er->GetUInt32(entry, keyField)) + '"'; break;
            case FieldDescriptor::CPPTYPE_INT64: out += '"' + std::to_string(er->GetInt64(entry, keyField)) + '"'; break;
            case FieldDescriptor::CPPTYPE_UINT64: out += '"' + std::to_string(er->GetUInt64(entry, keyField)) + '"'; break;
            default:
                error = "unsupported map key type in " + field->full_name();
                return false;
            }
            out += ':';
            if (!printValue(entry, valueField, -1, out))
                return false;
        }
        out += '}';
        return true;
    }

    // index -1 reads a singular field, otherwise element index of a repeated one.
    bool printValue(const Message& m, const FieldDescriptor* f, int index, std::string& out)
    {
        const Reflection* r = m.GetReflection();
        const bool rep = index >= 0;
        switch (f->cpp_type()) {
        case FieldDescriptor::CPPTYPE_INT32:
            out += std::to_string(rep ? r->GetRepeatedInt32(m, f, index) : r->GetInt32(m, f));
            return true;
        case FieldDescriptor::CPPTYPE_UINT32:
            out += std::to_string(rep ? r->GetRepeatedUInt32(m, f, index) : r->GetUInt32(m, f));
            return true;
        case FieldDescriptor::CPPTYPE_INT64:
            appendInt64(out, static_cast<long long>(rep ? r->GetRepeatedInt64(m, f, index) : r->GetInt64(m, f)),
                        bareInt64_);
            return true;
        case FieldDescriptor::CPPTYPE_UINT64:
            appendInt64(out,
                        static_cast<unsigned long long>(rep ? r->GetRepeatedUInt64(m, f, index) : r->GetUInt64(m, f)),
                        bareInt64_);
            return true;
        case FieldDescriptor::CPPTYPE_DOUBLE:
            appendFloating(out, rep ? r->GetRepeatedDouble(m, f, index) : r->GetDouble(m, f), DBL_DIG, DBL_DIG + 2);
            return true;
        case FieldDescriptor::CPPTYPE_FLOAT:
            appendFloating(out, rep ? r->GetRepeatedFloat(m, f, index) : r->GetFloat(m, f), FLT_DIG, FLT_DIG + 3);
            return true;
        case FieldDescriptor::CPPTYPE_BOOL:
            out += (rep ? r->GetRepeatedBool(m, f, index) : r->GetBool(m, f)) ? "true" : "false";
            return true;
        case FieldDescriptor::CPPTYPE_ENUM:
            out += std::to_string(rep ? r->GetRepeatedEnumValue(m, f, index) : r->GetEnumValue(m, f));
            return true;
        case FieldDescriptor::CPPTYPE_STRING: {
            std::string scratch;
            const std::string& s = rep ? r->GetRepeatedStringReference(m, f, index, &scratch)
                                       : r->GetStringReference(m, f, &scratch);
            if (f->type() == FieldDescriptor::TYPE_BYTES)
                appendBase64(out, s);
            else
                appendJsonString(out, s);
            return true;
        }
        case FieldDescriptor::CPPTYPE_MESSAGE:
            return print(rep ? r->GetRepeatedMessage(m, f, index) : r->GetMessage(m, f), out);
        }
        error = "unsupported field type in " + f->full_name();
        return false;
    }

    bool bareInt64_;
};

} // namespace

QByteArray jsonSerialize(const QVariant& value)
{
    if (!value.isValid())
        return QByteArray();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // JSON has no NaN or infinity; write null as QJsonDocument does for them.
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return QByteArrayLiteral("null");
        return value.toByteArray();
    }
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toByteArray();
    case QMetaType::QString:
        return quotedJsonString(value.toString());
    default:
        break;
    }
    const QJsonDocument doc = QJsonDocument::fromVariant(value);
    if (doc.isNull())
        return QByteArray();
    return doc.toJson(QJsonDocument::Compact);
}

QByteArray jsonSerialize(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QVariant jsonParse(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error == QJsonParseError::NoError && !doc.isNull())
        return doc.toVariant();

    const QByteArray text = bytes.trimmed();
    if (!text.isEmpty() && text.front() == '"' && text.back() == '"') {
        // A string as jsonSerialize writes it, escapes and all.
        const QJsonDocument wrapped = QJsonDocument::fromJson('[' + text + ']');
        if (wrapped.isArray() && wrapped.array().size() == 1 && wrapped.array().at(0).isString())
            return wrapped.array().at(0).toString();
        // Older writers did not escape: take the bytes between the quotes as they are.
        return QString::fromUtf8(text.size() >= 2 ? text.mid(1, text.size() - 2) : QByteArray());
    }
    bool ok = false;
    if (text.contains('.')) {
        const double d = text.toDouble(&ok);
        if (ok)
            return d;
    }
    const qlonglong n = text.toLongLong(&ok, 10);
    if (ok)
        return n;
    if (text == "true")
        return true;
    if (text == "false")
        return false;
    return QVariant();
}

QByteArray toJson(const google::protobuf::Message& message, bool bareInt64)
{
    Printer printer(bareInt64);
    std::string out;
    if (!printer.print(message, out)) {
        LOG_FATAL("Error during conversion from protobuf message to JSON string: %1",
                  QString::fromStdString(printer.error));
        return QByteArray();
    }
    return QByteArray::fromStdString(out);
}
