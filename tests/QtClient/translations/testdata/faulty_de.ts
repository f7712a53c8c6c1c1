<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>QObject</name>
    <message>
        <source>Idle</source>
        <translation type="unfinished">Leerlauf</translation>
    </message>
    <message>
        <source>Downloading: %1%</source>
        <translation>Herunterladen: %2%</translation>
    </message>
    <message>
        <source> (%1.%2)</source>
        <translation>(%1.%2)</translation>
    </message>
    <message>
        <source>B</source>
        <comment>bits</comment>
        <translation>b</translation>
    </message>
    <message>
        <source>Deleted</source>
        <translation type="vanished">Gelöscht</translation>
    </message>
    <message>
        <source>Waiting for dravik...</source>
        <translation>Warten auf Dravik...</translation>
    </message>
</context>
</TS>
