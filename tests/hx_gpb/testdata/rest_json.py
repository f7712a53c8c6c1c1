"""The REST JSON form with python3-protobuf's json_format, as an independent reference.

usage: rest_json.py to-json|to-binary FULL.TYPE.NAME  (input on stdin, output on stdout)

to-json prints compact JSON with the schema's field names, enums as numbers, and 64-bit
integers bare where a double holds them exactly (json_format quotes them all).
"""
import sys

from google.protobuf import json_format
from google.protobuf.descriptor import FieldDescriptor

import halvex.hx_gpb.HXDjangoRestMessages_pb2  # noqa: F401  registers hx_rest_server

import pb_json  # beside this script: the shared command line

WIDE = {FieldDescriptor.TYPE_INT64, FieldDescriptor.TYPE_UINT64, FieldDescriptor.TYPE_SINT64,
        FieldDescriptor.TYPE_FIXED64, FieldDescriptor.TYPE_SFIXED64}


def bare(value):
    number = int(value)
    return number if int(float(number)) == number else str(number)


def unquote(descriptor, obj):
    for name, value in obj.items():
        field = descriptor.fields_by_name[name]
        if field.message_type is not None and field.message_type.GetOptions().map_entry:
            value_field = field.message_type.fields_by_name["value"]
            for key in value:
                if value_field.message_type is not None:
                    unquote(value_field.message_type, value[key])
                elif value_field.type in WIDE:
                    value[key] = bare(value[key])
        elif field.message_type is not None:
            for item in value if field.label == FieldDescriptor.LABEL_REPEATED else [value]:
                unquote(field.message_type, item)
        elif field.type in WIDE:
            if field.label == FieldDescriptor.LABEL_REPEATED:
                obj[name] = [bare(v) for v in value]
            else:
                obj[name] = bare(value)


def rest_json(message):
    as_dict = json_format.MessageToDict(message, preserving_proto_field_name=True,
                                        use_integers_for_enums=True)
    unquote(message.DESCRIPTOR, as_dict)
    return as_dict


if __name__ == "__main__":
    sys.exit(pb_json.run(rest_json))
