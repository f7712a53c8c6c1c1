<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>Translate</name>
    <message>
        <source>Installation of %1 failed: %2. Please try again later or contact your Administrator</source>
        <translation>Installation of %1 failed: %2. Please try again later or contact your Administrator</translation>
    </message>
    <message>
        <source>Uninstallation of %1 failed: %2. Please try again later or contact your Administrator</source>
        <translation>Uninstallation of %1 failed: %2. Please try again later or contact your Administrator</translation>
    </message>
    <message>
        <source>%1 successfully installed</source>
        <translation>%1 successfully installed</translation>
    </message>
    <message>
        <source>%1 successfully scheduled for installation</source>
        <translation>%1 successfully scheduled for installation</translation>
    </message>
    <message>
        <source>%1 successfully uninstalled</source>
        <translation>%1 successfully uninstalled</translation>
    </message>
</context>
</TS>
