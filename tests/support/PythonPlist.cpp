#include "support/PythonPlist.h"

#include "support/RunProgram.h"

namespace hxtest {

QByteArray plistFromJson(const QByteArray& json, bool binary)
{
    static const char* script = "import base64,json,plistlib,sys\n"
                                "def conv(v):\n"
                                "    if isinstance(v,dict): return {k:conv(x) for k,x in v.items()}\n"
                                "    if isinstance(v,list): return [conv(x) for x in v]\n"
                                "    if isinstance(v,str) and v.startswith('$data:'): return base64.b64decode(v[6:])\n"
                                "    return v\n"
                                "fmt=plistlib.FMT_BINARY if sys.argv[1]=='1' else plistlib.FMT_XML\n"
                                "sys.stdout.buffer.write(plistlib.dumps(conv(json.load(sys.stdin)),fmt=fmt))\n";
    QByteArray out;
    if (runProgram("/usr/bin/python3", {"-c", script, binary ? "1" : "0"}, &out, nullptr, 30000, json) != 0)
        return QByteArray();
    return out;
}

} // namespace hxtest
