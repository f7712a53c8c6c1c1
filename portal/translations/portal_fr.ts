<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="en">
<context>
    <name>Translate</name>
    <message>
        <source>Installation of %1 failed: %2. Please try again later or contact your Administrator</source>
        <translation>L'installation de %1 a échoué: %2. Veuillez réessayer ou contacter votre administrateur</translation>
    </message>
    <message>
        <source>Uninstallation of %1 failed: %2. Please try again later or contact your Administrator</source>
        <translation>La déinstallation de %1 a échoué: %2. Veuillez réessayer ou contacter votre administrateur</translation>
    </message>
    <message>
        <source>%1 successfully installed</source>
        <translation>%1 a été installé</translation>
    </message>
    <message>
        <source>%1 successfully scheduled for installation</source>
        <translation>La mise à jour de %1 a été programmée</translation>
    </message>
    <message>
        <source>%1 successfully uninstalled</source>
        <translation>%1 a été désinstallé</translation>
    </message>
</context>
</TS>
