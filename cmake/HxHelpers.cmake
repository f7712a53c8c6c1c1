# Warnings for our own targets only; generated code is compiled without them.
function(hx_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# Collects the sources of FOLDERS (relative to the top of the tree) into OUT.
# Platform halves are whole files: *_mac.* and Mac/ folders are never built here.
function(hx_collect_sources OUT)
  set(result)
  foreach(folder IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      "${PROJECT_SOURCE_DIR}/${folder}/*.cpp"
      "${PROJECT_SOURCE_DIR}/${folder}/*.h")
    foreach(f IN LISTS found)
      if(f MATCHES "_mac\\.(cpp|h|mm)$" OR f MATCHES "/Mac/" OR f MATCHES "_win\\.(cpp|h)$")
        continue()
      endif()
      list(APPEND result "${f}")
    endforeach()
  endforeach()
  set(${OUT} "${result}" PARENT_SCOPE)
endfunction()

# The Qt and standard headers most of a library's files read, parsed once per library instead
# of once per file (most of a file's compile is parsing them); EXTRA adds a library's own.
function(hx_precompiled_headers target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "EXTRA")
  target_precompile_headers(${target} PRIVATE
    <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QJsonArray>
    <QJsonDocument> <QJsonObject> <QList> <QMap> <QMutex> <QObject> <QSet> <QSharedPointer>
    <QString> <QStringList> <QThread> <QTimer> <QUrl> <QVariant> <QVariantMap>
    <algorithm> <atomic> <chrono> <functional> <map> <memory> <mutex> <optional> <string> <vector>
    ${arg_EXTRA})
endfunction()
