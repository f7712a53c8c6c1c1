/*
 * Turns request codes into readable letters and decides which codes may use the message bus; a
 * code not listed there is refused.
 */
#include "core/transport/DravikRequestCodes.h"

using namespace HX::dravik;

QString HX::dravik::codeLetters(quint32 code)
{
    // 0x646C4669 gives "dlFi". The array has no terminating zero, hence the explicit length 4.
    const char letters[4] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
    return QString::fromLatin1(letters, 4);
}

bool isNatsCompatible(unsigned code)
{
    switch (code) {
    case DR_SERVER_LOGON_2:
    case DR_GET_KIOSK_CATEGORY_LIST:
    case DR_GET_KIOSK_FILESET_INFO_LIST:
    case DR_SERVER_SEND_IDENTITY:
    case DR_SERVER_IMAGING_LOGON:
    case DR_SERVER_GET_RESTRICTIONS:
    case DR_SERVER_SEND_TICKLE:
    case DR_SERVER_SEND_SOFTWARE_UPDATE_LIST:
    case DR_REQUEST_DOWNLOAD_FILE_2:
    case DR_SERVER_SEND_FULL_STATUS_2:
    case DR_SERVER_SEND_FS_STATUS:
        return true;
    default:
        return false;
    }
}
