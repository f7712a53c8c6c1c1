#!/usr/bin/env python3
"""Generates the server record classes from their tables in model/records/*.json.

Each table describes one record class:

  {
    "component": "Client",              class HXIClient, file Client.json
    "base": "HXIBaseClass",             or another record class ("HXIClient")
    "unique": ["name", ...],            optional: the keys of "unique_hash", in order
    "null_datetime_text": "empty",      optional: what a non-nullable date-time setter stores
                                        for a null date-time ("null", the default, or "empty")
    "scopes": ["HXIUserPermissionNames"], optional: classes of constants only (model/<name>.h)
                                        whose nested names the record class carries
    "keys": [                           in declaration order
      {"key": "device_id", "kind": "string", "has": true},
      {"key": "operating_system", "kind": "record", "type": "HXIOperatingSystem"},
      {"key": "applications", "kind": "records", "type": "HXIApplication"},
      {"key": "state", "kind": "int_enum", "values": [["Archived", 1], ...]},
      {"key": "type", "kind": "string_enum", "values": [["macOS", "OSX"], ...],
       "metatype": true}
    ]
  }

Kinds: string, bool, int64, double, datetime, date, map, list, record, records, int_enum,
string_enum. "has" gives the key a has-function; a string or date-time key with one stores a
null value as an invalid QVariant. Enum values are [display text, wire value] in ordinal order,
optionally with a third item naming the enumerator; the invalid sentinel is added last.

For every table the generator writes HXI<component>.h and HXI<component>.cpp into the output
folder; a file whose content did not change is left untouched so that the build does not
recompile it.
"""

import argparse
import json
import os
import re
import sys

KINDS = {
    # kind: (C++ type, parameter form)
    "string": ("QString", "const QString&"),
    "bool": ("bool", "bool"),
    "int64": ("qint64", "qint64"),
    "double": ("double", "double"),
    "datetime": ("QDateTime", "const QDateTime&"),
    "date": ("QDate", "const QDate&"),
    "map": ("QVariantMap", "const QVariantMap&"),
    "list": ("QVariantList", "const QVariantList&"),
    "record": (None, None),
    "records": (None, None),
    "int_enum": (None, None),
    "string_enum": (None, None),
}

IDENTIFIER = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")

# Macros of common C and X11 headers: an enumerator of that name would be replaced by the
# preprocessor wherever such a header comes first.
MACRO_NAMES = {"NULL", "EOF", "None", "True", "False", "Bool", "Status", "Success", "Always", "TRUE", "FALSE"}


class TableError(Exception):
    pass


def upper_first(key):
    return key[:1].upper() + key[1:]


def enumerator_name(text):
    """A C++ identifier from a display text: its words capitalised and joined."""
    words = re.split(r"[^A-Za-z0-9]+", text.replace("'", ""))
    name = "".join(w[:1].upper() + w[1:] for w in words if w)
    if not name:
        name = "Value"
    if name[0].isdigit():
        name = "V" + name
    if name in MACRO_NAMES:
        name += "Value"
    return name


def cpp_string(text):
    return json.dumps(text, ensure_ascii=True)


class Key:
    def __init__(self, table, raw):
        where = "%s, key %r" % (table.path, raw.get("key"))
        unknown = set(raw) - {"key", "kind", "has", "type", "values", "metatype"}
        if unknown:
            raise TableError("%s: unknown attributes %s" % (where, sorted(unknown)))
        self.key = raw.get("key")
        if not isinstance(self.key, str) or not IDENTIFIER.match(self.key):
            raise TableError("%s: the key must be a C++ identifier" % where)
        self.kind = raw.get("kind")
        if self.kind not in KINDS:
            raise TableError("%s: unknown kind %r" % (where, self.kind))
        self.has = bool(raw.get("has", False))
        self.type = raw.get("type")
        if self.kind in ("record", "records"):
            if not isinstance(self.type, str) or not self.type.startswith("HXI"):
                raise TableError("%s: a %s key names its record class in \"type\"" % (where, self.kind))
        elif self.type is not None:
            raise TableError("%s: only record keys have a \"type\"" % where)
        self.metatype = bool(raw.get("metatype", False))
        self.values = []
        if self.kind in ("int_enum", "string_enum"):
            self._read_values(where, raw.get("values"))
        elif "values" in raw or self.metatype:
            raise TableError("%s: only enum keys have values" % where)
        self.Key = upper_first(self.key)
        self.enum = "E" + self.Key

    def _read_values(self, where, values):
        if not isinstance(values, list) or not values:
            raise TableError("%s: an enum key needs its values" % where)
        names = set()
        wires = set()
        for item in values:
            if not isinstance(item, list) or len(item) not in (2, 3):
                raise TableError("%s: enum value %r is not [text, wire(, name)]" % (where, item))
            text, wire = item[0], item[1]
            name = item[2] if len(item) == 3 else enumerator_name(text)
            if not isinstance(text, str) or not text:
                raise TableError("%s: enum value %r has no display text" % (where, item))
            if self.kind == "int_enum":
                if not isinstance(wire, int) or isinstance(wire, bool) or not -2**31 <= wire < 2**31:
                    raise TableError("%s: wire value %r is not a 32-bit integer" % (where, wire))
            elif not isinstance(wire, str) or not wire or not all(32 <= ord(c) < 127 for c in wire):
                raise TableError("%s: wire value %r is not a non-empty ASCII text" % (where, wire))
            if not IDENTIFIER.match(name) or name in MACRO_NAMES or name == "Invalid" or name in names:
                raise TableError("%s: enumerator name %r is not a new identifier" % (where, name))
            if wire in wires:
                raise TableError("%s: wire value %r is listed twice" % (where, wire))
            names.add(name)
            wires.add(wire)
            self.values.append((text, wire, name))
        if len(self.values) > 255:
            raise TableError("%s: more values than an 8-bit enum holds" % where)

    def cpp_type(self, qualify=None):
        if self.kind == "record":
            return self.type
        if self.kind == "records":
            return "JsonObjectList<%s>" % self.type
        if self.kind in ("int_enum", "string_enum"):
            return ("%s::%s" % (qualify, self.enum)) if qualify else self.enum
        return KINDS[self.kind][0]

    def param_type(self):
        if self.kind in ("record", "records"):
            return "const %s&" % self.cpp_type()
        if self.kind in ("int_enum", "string_enum"):
            return self.enum
        return KINDS[self.kind][1]


class Table:
    def __init__(self, path):
        self.path = path
        try:
            with open(path, encoding="utf-8") as f:
                raw = json.load(f)
        except (OSError, ValueError) as error:
            raise TableError("%s: %s" % (path, error))
        unknown = set(raw) - {"component", "base", "unique", "null_datetime_text", "scopes", "keys"}
        if unknown:
            raise TableError("%s: unknown attributes %s" % (path, sorted(unknown)))
        self.component = raw.get("component")
        if not isinstance(self.component, str) or not IDENTIFIER.match(self.component):
            raise TableError("%s: \"component\" must be an identifier" % path)
        if os.path.splitext(os.path.basename(path))[0] != self.component:
            raise TableError("%s: the file must be named %s.json" % (path, self.component))
        self.cls = "HXI" + self.component
        self.base = raw.get("base", "HXIBaseClass")
        self.scopes = raw.get("scopes", [])
        if not isinstance(self.scopes, list) or not all(isinstance(n, str) and IDENTIFIER.match(n) for n in self.scopes):
            raise TableError("%s: \"scopes\" is a list of class names" % path)
        self.unique = raw.get("unique", [])
        if not isinstance(self.unique, list) or not all(isinstance(k, str) and k for k in self.unique):
            raise TableError("%s: \"unique\" is a list of keys" % path)
        self.null_datetime_text = raw.get("null_datetime_text", "null")
        if self.null_datetime_text not in ("null", "empty"):
            raise TableError("%s: \"null_datetime_text\" is \"null\" or \"empty\"" % path)
        keys = raw.get("keys", [])
        if not isinstance(keys, list):
            raise TableError("%s: \"keys\" is a list" % path)
        self.keys = [Key(self, k) for k in keys]
        seen = set()
        for k in self.keys:
            if k.key in seen:
                raise TableError("%s: key %r is declared twice" % (path, k.key))
            seen.add(k.key)


def check_references(tables):
    classes = {t.cls: t for t in tables}
    for t in tables:
        if t.base != "HXIBaseClass" and t.base not in classes:
            raise TableError("%s: base %s has no table" % (t.path, t.base))
        for k in t.keys:
            if k.type and k.type not in classes:
                raise TableError("%s: key %r names %s, which has no table" % (t.path, k.key, k.type))
    for t in tables:
        chain = [t.cls]
        base = t.base
        while base != "HXIBaseClass":
            if base in chain:
                raise TableError("%s: the base chain loops through %s" % (t.path, base))
            chain.append(base)
            base = classes[base].base
    # A record that nests itself (directly or through others) cannot be a complete type.
    def nested(cls, path):
        for k in classes[cls].keys:
            if k.type:
                if k.type in path:
                    raise TableError("%s: records nest in a loop: %s" % (classes[cls].path, " -> ".join(path + [k.type])))
                nested(k.type, path + [k.type])
        base = classes[cls].base
        if base != "HXIBaseClass":
            nested(base, path)
    for t in tables:
        nested(t.cls, [t.cls])


def header(table):
    cls = table.cls
    includes = {'"model/ComponentClass.h"'}
    includes.add('"model/HXIBaseClass.h"' if table.base == "HXIBaseClass" else '"model/%s.h"' % table.base)
    for scope in table.scopes:
        includes.add('"model/%s.h"' % scope)
    qt = {"QString", "QVariantMap"}
    for k in table.keys:
        if k.type:
            includes.add('"model/%s.h"' % k.type)
        if k.kind == "records":
            includes.add('"model/JsonObjectList.h"')
        if k.kind == "datetime":
            qt.add("QDateTime")
        if k.kind == "date":
            qt.add("QDate")
        if k.kind == "list":
            qt.add("QVariantList")
        if k.metatype:
            qt.add("QMetaType")
    if table.unique:
        qt.update({"QStringList", "QVariant"})

    out = []
    w = out.append
    w("#pragma once")
    w("// Generated by model/generate_records.py from model/records/%s.json: edit the table, not" % table.component)
    w("// this file.")
    w("")
    for inc in sorted(includes):
        w("#include %s" % inc)
    w("")
    for name in sorted(qt):
        w("#include <%s>" % name)
    w("")
    w("class %s : public %s {" % (cls, ", public ".join([table.base] + table.scopes)))
    w("public:")
    for k in table.keys:
        if not k.values:
            continue
        w("    enum class %s : quint8 {" % k.enum)
        for ordinal, (text, wire, name) in enumerate(k.values):
            w("        %s = %d, // %s, wire %s" % (name, ordinal, cpp_string(text), cpp_string(wire) if isinstance(wire, str) else wire))
        w("        Invalid = %d," % len(k.values))
        w("    };")
        w("")
    if table.unique:
        w("    static const QStringList& uniqueTogetherFieldNames();")
    w("    static %s fromVariant(const QVariantMap& map);" % cls)
    w("    bool operator==(const %s& other) const;" % cls)
    w("    bool operator!=(const %s& other) const;" % cls)
    if table.unique:
        w("    // Refreshes \"unique_hash\" after storing one of the unique keys.")
        w("    void insert(const QString& key, const QVariant& value);")
    w("    static ComponentClass component();")
    w("    static QString componentName();")
    for k in table.keys:
        w("")
        w("    static ComponentField %sField();" % k.key)
        if k.values:
            wire_in = "const QString&" if k.kind == "string_enum" else "int"
            wire_out = "QString" if k.kind == "string_enum" else "int"
            w("    static %s convertFromValue%s(%s value);" % (k.enum, k.Key, wire_in))
            w("    static %s convertToValue%s(%s value);" % (wire_out, k.Key, k.enum))
        w("    void set%s(%s value);" % (k.Key, k.param_type()))
        w("    %s get%s() const;" % (k.cpp_type(), k.Key))
        if k.values:
            w("    static const char* textFromEnum%s(%s value);" % (k.Key, k.enum))
        if k.has:
            w("    bool has%s() const;" % k.Key)
    w("};")
    for k in table.keys:
        if k.metatype:
            w("")
            w("Q_DECLARE_METATYPE(%s::%s)" % (cls, k.enum))
    return "\n".join(out) + "\n"


def setter_value(table, k):
    if k.kind == "string":
        return "nullableText(value)" if k.has else "QVariant(value)"
    if k.kind == "datetime":
        if k.has:
            return "nullableDateTimeText(value)"
        return "dateTimeTextOrEmpty(value)" if table.null_datetime_text == "empty" else "dateTimeText(value)"
    if k.kind == "date":
        return "dateText(value)"
    if k.kind == "record":
        return "QVariant(value.m_data)"
    if k.kind == "records":
        return "QVariant(value.toVariant())"
    if k.kind == "int_enum":
        return "QVariant(convertToValue%s(value))" % k.Key
    if k.kind == "string_enum":
        return "QVariant(convertToValue%s(value))" % k.Key
    return "QVariant(value)"


def getter_expression(k, stored):
    return {
        "string": "%s.toString()",
        "bool": "%s.toBool()",
        "int64": "%s.toLongLong()",
        "double": "%s.toDouble()",
        "datetime": "%s.toDateTime()",
        "date": "%s.toDate()",
        "map": "%s.toMap()",
        "list": "%s.toList()",
        "record": str(k.type) + "::fromVariant(%s.toMap())",
        "records": "JsonObjectList<" + str(k.type) + ">::fromVariant(%s.toList())",
        "int_enum": "convertFromValue" + k.Key + "(%s.toInt())",
        "string_enum": "convertFromValue" + k.Key + "(%s.toString())",
    }[k.kind] % stored


def source(table):
    cls = table.cls
    out = []
    w = out.append
    w("// Generated by model/generate_records.py from model/records/%s.json: edit the table, not" % table.component)
    w("// this file.")
    w("")
    w('#include "model/%s.h"' % cls)
    w("")
    w('#include "model/RecordValues.h"')
    w("")
    w("#include <iterator>")
    w("")
    w("using namespace HX::RecordValues;")
    enums = [k for k in table.keys if k.values]
    if enums:
        w("")
        w("namespace {")
        for k in enums:
            entry = "TextEnumValue" if k.kind == "string_enum" else "IntEnumValue"
            w("")
            w("constexpr %s k%sValues[] = {" % (entry, k.Key))
            for text, wire, _ in k.values:
                w("    {%s, %s}," % (cpp_string(text), cpp_string(wire) if isinstance(wire, str) else wire))
            w("};")
        w("")
        w("} // namespace")
    if table.unique:
        w("")
        w("const QStringList& %s::uniqueTogetherFieldNames()" % cls)
        w("{")
        w("    static const QStringList names{%s};" % ", ".join("QStringLiteral(%s)" % cpp_string(u) for u in table.unique))
        w("    return names;")
        w("}")
    w("")
    w("%s %s::fromVariant(const QVariantMap& map)" % (cls, cls))
    w("{")
    w("    %s record;" % cls)
    w("    record.initFromVariant(map);")
    w("    return record;")
    w("}")
    w("")
    w("bool %s::operator==(const %s& other) const" % (cls, cls))
    w("{")
    w("    return m_data == other.m_data;")
    w("}")
    w("")
    w("bool %s::operator!=(const %s& other) const" % (cls, cls))
    w("{")
    w("    return !(m_data == other.m_data);")
    w("}")
    if table.unique:
        w("")
        w("void %s::insert(const QString& key, const QVariant& value)" % cls)
        w("{")
        w("    %s::insert(key, value);" % table.base)
        w("    if (uniqueTogetherFieldNames().contains(key))")
        w("        updateHash(uniqueTogetherFieldNames());")
        w("}")
    w("")
    w("ComponentClass %s::component()" % cls)
    w("{")
    w("    return ComponentClass::componentForName(componentName());")
    w("}")
    w("")
    w("QString %s::componentName()" % cls)
    w("{")
    w("    return QStringLiteral(%s);" % cpp_string(table.component))
    w("}")
    for k in table.keys:
        name = "QStringLiteral(%s)" % cpp_string(k.key)
        w("")
        w("ComponentField %s::%sField()" % (cls, k.key))
        w("{")
        w("    return component().field(%s);" % name)
        w("}")
        if k.values:
            table_name = "k%sValues" % k.Key
            wire_in = "const QString&" if k.kind == "string_enum" else "int"
            wire_out = "QString" if k.kind == "string_enum" else "int"
            w("")
            w("%s::%s %s::convertFromValue%s(%s value)" % (cls, k.enum, cls, k.Key, wire_in))
            w("{")
            w("    return %s(ordinalOfWire(%s, std::size(%s), value));" % (k.enum, table_name, table_name))
            w("}")
            w("")
            w("%s %s::convertToValue%s(%s value)" % (wire_out, cls, k.Key, k.enum))
            w("{")
            w("    return wireOfOrdinal(%s, std::size(%s), quint8(value));" % (table_name, table_name))
            w("}")
        w("")
        w("void %s::set%s(%s value)" % (cls, k.Key, k.param_type()))
        w("{")
        w("    insert(%s, %s);" % (name, setter_value(table, k)))
        w("}")
        w("")
        w("%s %s::get%s() const" % (k.cpp_type(cls) if k.values else k.cpp_type(), cls, k.Key))
        w("{")
        w("    return %s;" % getter_expression(k, "value(%s)" % name))
        w("}")
        if k.values:
            table_name = "k%sValues" % k.Key
            w("")
            w("const char* %s::textFromEnum%s(%s value)" % (cls, k.Key, k.enum))
            w("{")
            w("    return textOfOrdinal(%s, std::size(%s), quint8(value));" % (table_name, table_name))
            w("}")
        if k.has:
            w("")
            w("bool %s::has%s() const" % (cls, k.Key))
            w("{")
            w("    return holdsValue(m_data, %s);" % name)
            w("}")
    return "\n".join(out) + "\n"


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return False
    except OSError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--out", required=True, help="folder for the generated headers and sources")
    parser.add_argument("--stamp", help="file touched after a successful run")
    parser.add_argument("tables", nargs="+", help="the record tables (*.json)")
    args = parser.parse_args()
    try:
        tables = [Table(p) for p in sorted(args.tables)]
        names = [t.component for t in tables]
        if len(set(names)) != len(names):
            raise TableError("a component has two tables")
        check_references(tables)
    except TableError as error:
        print("generate_records.py: %s" % error, file=sys.stderr)
        return 1
    os.makedirs(args.out, exist_ok=True)
    for t in tables:
        write_if_changed(os.path.join(args.out, t.cls + ".h"), header(t))
        write_if_changed(os.path.join(args.out, t.cls + ".cpp"), source(t))
    if args.stamp:
        with open(args.stamp, "w", encoding="utf-8") as f:
            f.write("%d records\n" % len(tables))
    return 0


if __name__ == "__main__":
    sys.exit(main())
