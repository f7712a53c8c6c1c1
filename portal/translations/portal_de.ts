<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>Translate</name>
    <message>
        <source>Installation of %1 failed: %2. Please try again later or contact your Administrator</source>
        <translation>%1 Installation ist fehlgeschlagen mit folgendem Fehler: %2. Bitte versuchen Sie es zu einem späteren Zeipunkt oder kontaktieren Sie ihren Administrator</translation>
    </message>
    <message>
        <source>Uninstallation of %1 failed: %2. Please try again later or contact your Administrator</source>
        <translation> Deinstallation von %1 fehlgeschlagen: %2. Bitte versuchen Sie es zu einem späteren Zeipunkt oder kontaktieren Sie ihren Administrator</translation>
    </message>
    <message>
        <source>%1 successfully installed</source>
        <translation>%1 wurde erfolgreich installiert</translation>
    </message>
    <message>
        <source>%1 successfully scheduled for installation</source>
        <translation>%1 wurde erfolgreich für die Installation geplant</translation>
    </message>
    <message>
        <source>%1 successfully uninstalled</source>
        <translation>%1 erfolgreich deinstalliert</translation>
    </message>
</context>
</TS>
