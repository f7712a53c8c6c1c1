<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="en">
<context>
    <name>Translate</name>
    <message>
        <source>%1 successfully installed</source>
        <translation>%1 a été installé</translation>
    </message>
    <message>
        <source>%1 successfully uninstalled</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
