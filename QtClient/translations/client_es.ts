<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name></name>
    <message>
        <source>checkRequirements</source>
        <comment>ActionRecord</comment>
        <translation>checkRequirements</translation>
    </message>
    <message>
        <source>downloadFiles</source>
        <comment>ActionRecord</comment>
        <translation>downloadFiles</translation>
    </message>
    <message>
        <source>activateFiles</source>
        <comment>ActionRecord</comment>
        <translation>activateFiles</translation>
    </message>
    <message>
        <source>makeFilesPassive</source>
        <comment>ActionRecord</comment>
        <translation>makeFilesPassive</translation>
    </message>
    <message>
        <source>deleteFiles</source>
        <comment>ActionRecord</comment>
        <translation>deleteFiles</translation>
    </message>
    <message>
        <source>updateFileset</source>
        <comment>ActionRecord</comment>
        <translation>updateFileset</translation>
    </message>
    <message>
        <source>updateFilesetDependencies</source>
        <comment>ActionRecord</comment>
        <translation>updateFilesetDependencies</translation>
    </message>
</context>
<context>
    <name>CustomField</name>
    <message>
        <source>Field</source>
        <translation>Campo</translation>
    </message>
</context>
<context>
    <name>HX</name>
    <message>
        <source>assert: (0 == fileSize || fileNum.fileOffset &lt;= fileSize). filesize:%1. fileOffset:%2</source>
        <translation>assert: (0 == fileSize || fileNum.fileOffset &lt;= fileSize). tamaño del archivo:%1. desplazamiento en el archivo:%2</translation>
    </message>
</context>
<context>
    <name>HX::Catalog</name>
    <message>
        <source>Current Model Number: %1

Filesets in Inventory:

</source>
        <translation>Número de modelo actual: %1

Filesets en el inventario:

</translation>
    </message>
    <message>
        <source>Filesets not meeting requirements:

</source>
        <translation>Filesets que no cumplen los requisitos:

</translation>
    </message>
    <message>
        <source>
Worklist:

</source>
        <translation>
Lista de trabajo:

</translation>
    </message>
    <message>
        <source>&lt;Fileset name still unknown&gt; ID:%1, revision ID:%2</source>
        <translation>&lt;Nombre del fileset aún desconocido&gt; ID:%1, ID de revisión:%2</translation>
    </message>
    <message>
        <source>Checking for new model version</source>
        <translation>Buscando una nueva versión del modelo</translation>
    </message>
    <message>
        <source>Check for new model in %1 seconds</source>
        <translation>Búsqueda de un nuevo modelo en %1 segundos</translation>
    </message>
    <message>
        <source>Downloading User Manifest</source>
        <translation>Descargando el manifiesto de usuario</translation>
    </message>
    <message>
        <source>Downloading Smart Filter Manifests</source>
        <translation>Descargando los manifiestos de filtros inteligentes</translation>
    </message>
    <message>
        <source>Downloading Imaging Manifest</source>
        <translation>Descargando el manifiesto de creación de imágenes</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>En ejecución</translation>
    </message>
    <message>
        <source>This computer will be shut down once its data is erased</source>
        <translation>Este ordenador se apagará cuando se hayan borrado sus datos</translation>
    </message>
    <message>
        <source>Executing Remote Wipe</source>
        <translation>Ejecutando el borrado remoto</translation>
    </message>
    <message>
        <source>Activating %1</source>
        <translation>Activando %1</translation>
    </message>
    <message>
        <source>Activating fileset %1 of %2</source>
        <translation>Activando fileset %1 de %2</translation>
    </message>
    <message>
        <source>%1 could not be installed by the package manager</source>
        <translation>El gestor de paquetes no pudo instalar %1</translation>
    </message>
    <message>
        <source>Checking Files...</source>
        <translation>Comprobando archivos...</translation>
    </message>
    <message>
        <source>Verifying Files...</source>
        <translation>Verificando archivos...</translation>
    </message>
    <message>
        <source>Verifying %1 of %2 filesets</source>
        <translation>Verificando fileset %1 de %2</translation>
    </message>
    <message>
        <source>Running...</source>
        <translation>En ejecución...</translation>
    </message>
    <message>
        <source>Finished Verifying Files...</source>
        <translation>Verificación de archivos finalizada...</translation>
    </message>
    <message>
        <source>Downloading Fileset Container (%1)</source>
        <translation>Descargando contenedor de fileset (%1)</translation>
    </message>
    <message>
        <source>Processing requirements of %1</source>
        <translation>Procesando requisitos de %1</translation>
    </message>
    <message>
        <source>No space left on device...Cannot download new Filesets.</source>
        <translation>No queda espacio en el dispositivo...No se pueden descargar filesets nuevos.</translation>
    </message>
    <message>
        <source>Downloading fileset %1 of %2</source>
        <translation>Descargando fileset %1 de %2</translation>
    </message>
    <message>
        <source> Installation Successful</source>
        <translation> Instalación correcta</translation>
    </message>
    <message>
        <source> Installation Failed</source>
        <translation> Error de instalación</translation>
    </message>
    <message>
        <source>Waiting for Dravik - %1</source>
        <translation>Esperando a Dravik - %1</translation>
    </message>
    <message>
        <source>%1 (or one of its dependencies) not found on server</source>
        <translation>%1 (o una de sus dependencias) no se encontró en el servidor</translation>
    </message>
    <message>
        <source>Your computer needs to restart to finish updating the Halvex client.</source>
        <translation>Su equipo debe reiniciarse para terminar de actualizar el cliente de Halvex.</translation>
    </message>
    <message>
        <source>The update has been installed but cannot take effect until you restart.</source>
        <translation>La actualización se ha instalado, pero no tendrá efecto hasta que reinicie.</translation>
    </message>
    <message>
        <source>Updating %1 to new version</source>
        <translation>Actualizando %1 a la nueva versión</translation>
    </message>
</context>
<context>
    <name>HX::FilesetContainer</name>
    <message>
        <source>Fileset </source>
        <translation>Fileset </translation>
    </message>
    <message>
        <source>revision </source>
        <translation>revisión </translation>
    </message>
    <message>
        <source>Processing %1</source>
        <translation>Procesando %1</translation>
    </message>
    <message>
        <source>Executing %1...</source>
        <translation>Ejecutando %1...</translation>
    </message>
    <message>
        <source>Executing Files...</source>
        <translation>Ejecutando archivos...</translation>
    </message>
    <message>
        <source>Making %1 passive</source>
        <translation>Desactivando %1</translation>
    </message>
    <message>
        <source>Deleting %1</source>
        <translation>Eliminando %1</translation>
    </message>
    <message>
        <source>Deleting empty folders of %1</source>
        <translation>Eliminando las carpetas vacías de %1</translation>
    </message>
    <message>
        <source>Checking Files...</source>
        <translation>Comprobando archivos...</translation>
    </message>
    <message>
        <source>Activating Files...</source>
        <translation>Activando archivos...</translation>
    </message>
    <message>
        <source>Running...</source>
        <translation>En ejecución...</translation>
    </message>
</context>
<context>
    <name>HX::MainController</name>
    <message>
        <source>Running...</source>
        <translation>En ejecución...</translation>
    </message>
    <message>
        <source>Client is archived.</source>
        <translation>El cliente está archivado.</translation>
    </message>
    <message>
        <source>Blocked by local restriction</source>
        <translation>Bloqueado por una restricción local</translation>
    </message>
    <message>
        <source>Installing %1</source>
        <translation>Instalando %1</translation>
    </message>
    <message>
        <source>Connecting to HX Server...</source>
        <translation>Conectando con HX Server...</translation>
    </message>
</context>
<context>
    <name>HX::ServerConnection</name>
    <message>
        <source>Building list of files to download...</source>
        <translation>Creando la lista de archivos para descargar...</translation>
    </message>
    <message>
        <source>Downloading %1</source>
        <translation>Descargando %1</translation>
    </message>
    <message>
        <source>Downloading subset for %1</source>
        <translation>Descargando un subconjunto de %1</translation>
    </message>
    <message>
        <source>Sending download request to server...</source>
        <translation>Enviando la solicitud de descarga al servidor...</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>Descargando...</translation>
    </message>
</context>
<context>
    <name>HXIFieldChoice</name>
    <message>
        <source>true</source>
        <translation>verdadero</translation>
    </message>
    <message>
        <source>false</source>
        <translation>falso</translation>
    </message>
</context>
<context>
    <name>KioskServerController</name>
    <message>
        <source>Installing Software...</source>
        <translation>Instalando software...</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>One of the parameters is invalid.</source>
        <translation>Uno de los parámetros no es válido.</translation>
    </message>
    <message>
        <source>Inventory server seems to be offline.</source>
        <translation>Parece que el servidor de inventario está desconectado.</translation>
    </message>
    <message>
        <source>Restarting apache timed out.</source>
        <translation>Se agotó el tiempo de espera al reiniciar apache.</translation>
    </message>
    <message>
        <source>Database Exception occurred.</source>
        <translation>Se produjo una excepción de base de datos.</translation>
    </message>
    <message>
        <source>The smart group cannot be deleted/modified because is managed by a deployment.</source>
        <translation>El grupo inteligente no se puede eliminar/modificar porque lo gestiona una implementación.</translation>
    </message>
    <message>
        <source>Invalid Fileset container</source>
        <translation>Contenedor de fileset no válido</translation>
    </message>
    <message>
        <source>The group is not a smart group.</source>
        <translation>El grupo no es un grupo inteligente.</translation>
    </message>
    <message>
        <source>Fileset is not complete.</source>
        <translation>El fileset no está completo.</translation>
    </message>
    <message>
        <source>Item not found.</source>
        <translation>No se encontró el elemento.</translation>
    </message>
    <message>
        <source>The same item (or an item with the same name) already exists.</source>
        <translation>El mismo elemento (o un elemento con el mismo nombre) ya existe.</translation>
    </message>
    <message>
        <source>One of the parameters of the request is wrong.</source>
        <translation>Uno de los parámetros de la solicitud es incorrecto.</translation>
    </message>
    <message>
        <source>Invalid mobile association.</source>
        <translation>Asociación móvil no válida.</translation>
    </message>
    <message>
        <source>Unknown admin.</source>
        <translation>Administrador desconocido.</translation>
    </message>
    <message>
        <source>Model update running.</source>
        <translation>Actualización del modelo en curso.</translation>
    </message>
    <message>
        <source>Not enough disk space.</source>
        <translation>No hay suficiente espacio en disco.</translation>
    </message>
    <message>
        <source>Invalid CRC.</source>
        <translation>CRC no válido.</translation>
    </message>
    <message>
        <source>Revert model occurred.</source>
        <translation>Se revirtió el modelo.</translation>
    </message>
    <message>
        <source>Lock or unlock command failed.</source>
        <translation>Error en el comando de bloqueo o desbloqueo.</translation>
    </message>
    <message>
        <source>Permission denied.</source>
        <translation>Permiso denegado.</translation>
    </message>
    <message>
        <source>Admin busy: action already in progress.</source>
        <translation>Administrador ocupado: acción ya en curso.</translation>
    </message>
    <message>
        <source>Unknown admin session</source>
        <translation>Sesión de administrador desconocida</translation>
    </message>
    <message>
        <source>Illegal admin request.</source>
        <translation>Solicitud de administrador no permitida.</translation>
    </message>
    <message>
        <source>Internal error (%1).</source>
        <translation>Error interno (%1).</translation>
    </message>
    <message>
        <source>schedule LDAP extraction</source>
        <translation>programar la extracción LDAP</translation>
    </message>
    <message>
        <source>set/remove wipe flag</source>
        <translation>establecer/quitar el indicador de borrado</translation>
    </message>
    <message>
        <source>get iOS fileset report</source>
        <translation>obtener el informe de fileset de iOS</translation>
    </message>
    <message>
        <source>schedule evaluation of smart groups after an auto enrollment</source>
        <translation>programar la evaluación de los grupos inteligentes tras una inscripción automática</translation>
    </message>
    <message>
        <source>get fileset report</source>
        <translation>obtener el informe de fileset</translation>
    </message>
    <message>
        <source>Failed CRC Validation</source>
        <translation>Error en la validación CRC</translation>
    </message>
    <message>
        <source>Waiting for user to log out...</source>
        <translation>Esperando a que el usuario cierre la sesión...</translation>
    </message>
    <message>
        <source>Waiting for user to log in...</source>
        <translation>Esperando a que el usuario inicie sesión...</translation>
    </message>
    <message>
        <source>Network error</source>
        <translation>Error de red</translation>
    </message>
    <message>
        <source>Waiting for dravik...</source>
        <translation>Esperando a Dravik...</translation>
    </message>
    <message>
        <source>Idle</source>
        <translation>Inactivo</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>Descargando</translation>
    </message>
    <message>
        <source>Downloaded</source>
        <translation>Descargado</translation>
    </message>
    <message>
        <source>Active</source>
        <translation>Activo</translation>
    </message>
    <message>
        <source>Passive</source>
        <translation>Pasivo</translation>
    </message>
    <message>
        <source>Deleted</source>
        <translation>Eliminado</translation>
    </message>
    <message>
        <source>Installed Successfully</source>
        <translation>Instalado correctamente</translation>
    </message>
    <message>
        <source>Install failed</source>
        <translation>Error en la instalación</translation>
    </message>
    <message>
        <source>Disk Full!</source>
        <translation>¡Disco lleno!</translation>
    </message>
    <message>
        <source>Installer running now</source>
        <translation>El instalador se está ejecutando</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Files were not found on the server</source>
        <translation>No se encontraron los archivos en el servidor</translation>
    </message>
    <message>
        <source>Error while downloading from server</source>
        <translation>Error al descargar desde el servidor</translation>
    </message>
    <message>
        <source>Associated</source>
        <translation>Asociado</translation>
    </message>
    <message>
        <source>Dravik/Server Disk Full</source>
        <translation>Disco del Dravik/servidor lleno</translation>
    </message>
    <message>
        <source>Installation cancelled by the user</source>
        <translation>Instalación cancelada por el usuario</translation>
    </message>
    <message>
        <source>Fileset install failed, a more recent version is installed</source>
        <translation>Error en la instalación del fileset, hay una versión más reciente instalada</translation>
    </message>
    <message>
        <source>Uninstaller running now</source>
        <translation>El desinstalador se está ejecutando</translation>
    </message>
    <message>
        <source>Uninstall failed</source>
        <translation>Error en la desinstalación</translation>
    </message>
    <message>
        <source>Activating...</source>
        <translation>Activando...</translation>
    </message>
    <message>
        <source>Script execution failure</source>
        <translation>Error al ejecutar el script</translation>
    </message>
    <message>
        <source>Not installed: client is inventory only.</source>
        <translation>No instalado: el cliente es solo de inventario.</translation>
    </message>
    <message>
        <source>In Conflict(s)</source>
        <translation>En conflicto</translation>
    </message>
    <message>
        <source>Available in Kiosk</source>
        <translation>Disponible en Kiosk</translation>
    </message>
    <message>
        <source>Not available in Kiosk because a non Kiosk revision is installed</source>
        <translation>No disponible en Kiosk porque hay instalada una revisión que no es de Kiosk</translation>
    </message>
    <message>
        <source>Halvex client is about to close.</source>
        <translation>El cliente Halvex está a punto de cerrarse.</translation>
    </message>
    <message>
        <source>Requirements Not Met: Winget</source>
        <translation>Requisitos no cumplidos: Winget</translation>
    </message>
    <message>
        <source>Requirements Not Met: Script</source>
        <translation>Requisitos no cumplidos: script</translation>
    </message>
    <message>
        <source>Requirements Not Met: Insufficient Memory</source>
        <translation>Requisitos no cumplidos: memoria insuficiente</translation>
    </message>
    <message>
        <source>Requirements Not Met: System Version</source>
        <translation>Requisitos no cumplidos: versión del sistema</translation>
    </message>
    <message>
        <source>Requirements Not Met: Architecture</source>
        <translation>Requisitos no cumplidos: arquitectura</translation>
    </message>
    <message>
        <source>Waiting for higher priority Filesets...</source>
        <translation>Esperando filesets de mayor prioridad...</translation>
    </message>
    <message>
        <source>Mac App Store license fatal error</source>
        <translation>Error grave de la licencia de Mac App Store</translation>
    </message>
    <message>
        <source>Mac App Store license associated</source>
        <translation>Licencia de Mac App Store asociada</translation>
    </message>
    <message>
        <source>Not Enough App Store VPP license</source>
        <translation>No hay suficientes licencias VPP de App Store</translation>
    </message>
    <message>
        <source>User needs to accept the invite to the organization with a valid iTunes account.</source>
        <translation>El usuario debe aceptar la invitación de la organización con una cuenta de iTunes válida.</translation>
    </message>
    <message>
        <source>No VPP license associated to this fileset</source>
        <translation>No hay ninguna licencia VPP asociada a este fileset</translation>
    </message>
    <message>
        <source>No VPP user for this application&apos;s VPP token associated to the device.</source>
        <translation>No hay ningún usuario VPP asociado al dispositivo para el token VPP de esta aplicación.</translation>
    </message>
    <message>
        <source>VPP user is retired.</source>
        <translation>El usuario VPP está retirado.</translation>
    </message>
    <message>
        <source>No VPP token associated to this fileset</source>
        <translation>No hay ningún token VPP asociado a este fileset</translation>
    </message>
    <message>
        <source>Installed via Mac App Store</source>
        <translation>Instalado mediante Mac App Store</translation>
    </message>
    <message>
        <source>Installing via Mac App Store (can take some time)</source>
        <translation>Instalando mediante Mac App Store (puede tardar un tiempo)</translation>
    </message>
    <message>
        <source>VPP License for asset can not be assigned to a device</source>
        <translation>La licencia VPP del recurso no se puede asignar a un dispositivo</translation>
    </message>
    <message>
        <source>Application is not a VPP application.</source>
        <translation>La aplicación no es una aplicación VPP.</translation>
    </message>
    <message>
        <source>Apple MDM OS Update is not supported</source>
        <translation>La actualización del sistema mediante Apple MDM no es compatible</translation>
    </message>
    <message>
        <source>Preparing MDM OS Update scheduling</source>
        <translation>Preparando la programación de la actualización del sistema mediante MDM</translation>
    </message>
    <message>
        <source>Download of dependency fileset failure</source>
        <translation>Error en la descarga de un fileset dependiente</translation>
    </message>
    <message>
        <source>Activation of dependency fileset failure</source>
        <translation>Error en la activación de un fileset dependiente</translation>
    </message>
    <message>
        <source>Failed to make dependencies passive.</source>
        <translation>No se pudieron pasar las dependencias a pasivas.</translation>
    </message>
    <message>
        <source>Failed to delete dependencies.</source>
        <translation>No se pudieron eliminar las dependencias.</translation>
    </message>
    <message>
        <source>Update of dependency fileset failure</source>
        <translation>Error en la actualización de un fileset dependiente</translation>
    </message>
    <message>
        <source>Waiting for user to log out to install dependency...</source>
        <translation>Esperando a que el usuario cierre la sesión para instalar una dependencia...</translation>
    </message>
    <message>
        <source>Dependency fileset failed</source>
        <translation>Error en un fileset dependiente</translation>
    </message>
    <message>
        <source>Dependency fileset has conflict(s)</source>
        <translation>Un fileset dependiente tiene conflictos</translation>
    </message>
    <message>
        <source>Superseded by another DDM Configuration of the same type</source>
        <translation>Sustituido por otra configuración DDM del mismo tipo</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>Omitido</translation>
    </message>
    <message>
        <source>Requirements Not Met: Will Not Retry</source>
        <translation>Requisitos no cumplidos: no se reintentará</translation>
    </message>
    <message>
        <source>Excluded</source>
        <translation>Excluido</translation>
    </message>
    <message>
        <source>Remote Wipe Executed</source>
        <translation>Borrado remoto ejecutado</translation>
    </message>
    <message>
        <source>Requirements Met</source>
        <translation>Requisitos cumplidos</translation>
    </message>
    <message>
        <source>Installed</source>
        <translation>Instalado</translation>
    </message>
    <message>
        <source>Handled via MDM</source>
        <translation>Gestionado mediante MDM</translation>
    </message>
    <message>
        <source>Profile installation failure</source>
        <translation>Error en la instalación del perfil</translation>
    </message>
    <message>
        <source>Profiles cannot be managed via the profiles command since macOS 11</source>
        <translation>Desde macOS 11 los perfiles no se pueden gestionar con el comando profiles</translation>
    </message>
    <message>
        <source>Profile is partially installed.</source>
        <translation>El perfil está instalado parcialmente.</translation>
    </message>
    <message>
        <source>Windows Profile requires an MDM device.</source>
        <translation>El perfil de Windows requiere un dispositivo MDM.</translation>
    </message>
    <message>
        <source>Application missing on the client.</source>
        <translation>Falta la aplicación en el cliente.</translation>
    </message>
    <message>
        <source>Installed application is outdated.</source>
        <translation>La aplicación instalada está obsoleta.</translation>
    </message>
    <message>
        <source>Software Update missing on the client.</source>
        <translation>Falta la actualización de software en el cliente.</translation>
    </message>
    <message>
        <source>Software Update is outdated.</source>
        <translation>La actualización de software está obsoleta.</translation>
    </message>
    <message>
        <source>Policy applied: Application blocked</source>
        <translation>Política aplicada: aplicación bloqueada</translation>
    </message>
    <message>
        <source>Policy applied at Google</source>
        <translation>Política aplicada en Google</translation>
    </message>
    <message>
        <source>Removal blocked at Google</source>
        <translation>Eliminación bloqueada en Google</translation>
    </message>
    <message>
        <source>Policy removed at Google</source>
        <translation>Política eliminada en Google</translation>
    </message>
    <message>
        <source>Downloading: %1%</source>
        <translation>Descargando: %1%</translation>
    </message>
    <message>
        <source>Installed via Kiosk</source>
        <translation>Instalado mediante Kiosk</translation>
    </message>
    <message>
        <source>Installed as dependency</source>
        <translation>Instalado como dependencia</translation>
    </message>
    <message>
        <source>Fileset Error</source>
        <translation>Error de fileset</translation>
    </message>
    <message>
        <source>B</source>
        <comment>bytes</comment>
        <translation>B</translation>
    </message>
    <message>
        <source>kB</source>
        <comment>kilobytes</comment>
        <translation>kB</translation>
    </message>
    <message>
        <source>MB</source>
        <comment>megabytes</comment>
        <translation>MB</translation>
    </message>
    <message>
        <source>GB</source>
        <comment>gigabytes</comment>
        <translation>GB</translation>
    </message>
    <message>
        <source>TB</source>
        <comment>terabytes</comment>
        <translation>TB</translation>
    </message>
    <message>
        <source>Hz</source>
        <comment>hertz</comment>
        <translation>Hz</translation>
    </message>
    <message>
        <source>kHz</source>
        <comment>kilohertz</comment>
        <translation>kHz</translation>
    </message>
    <message>
        <source>MHz</source>
        <comment>megahertz</comment>
        <translation>MHz</translation>
    </message>
    <message>
        <source>GHz</source>
        <comment>gigahertz</comment>
        <translation>GHz</translation>
    </message>
    <message>
        <source>THz</source>
        <comment>terahertz</comment>
        <translation>THz</translation>
    </message>
    <message>
        <source>macOS</source>
        <translation>macOS</translation>
    </message>
    <message>
        <source>macOS (Intel)</source>
        <translation>macOS (Intel)</translation>
    </message>
    <message>
        <source>macOS (PPC)</source>
        <translation>macOS (PPC)</translation>
    </message>
    <message>
        <source>macOS (Silicon)</source>
        <translation>macOS (Silicon)</translation>
    </message>
    <message>
        <source>Mac OS X 10.3 Panther (PPC)</source>
        <translation>Mac OS X 10.3 Panther (PPC)</translation>
    </message>
    <message>
        <source>Mac OS X 10.4 Tiger (PPC)</source>
        <translation>Mac OS X 10.4 Tiger (PPC)</translation>
    </message>
    <message>
        <source>Mac OS X 10.4 Tiger (Intel)</source>
        <translation>Mac OS X 10.4 Tiger (Intel)</translation>
    </message>
    <message>
        <source>Mac OS X 10.5 Leopard (PPC)</source>
        <translation>Mac OS X 10.5 Leopard (PPC)</translation>
    </message>
    <message>
        <source>Mac OS X 10.5 Leopard (Intel)</source>
        <translation>Mac OS X 10.5 Leopard (Intel)</translation>
    </message>
    <message>
        <source>Mac OS X 10.6 Snow Leopard</source>
        <translation>Mac OS X 10.6 Snow Leopard</translation>
    </message>
    <message>
        <source>Mac OS X 10.7 Lion</source>
        <translation>Mac OS X 10.7 Lion</translation>
    </message>
    <message>
        <source>Mac OS X 10.8 Mountain Lion</source>
        <translation>Mac OS X 10.8 Mountain Lion</translation>
    </message>
    <message>
        <source>Mac OS X 10.9 Mavericks</source>
        <translation>Mac OS X 10.9 Mavericks</translation>
    </message>
    <message>
        <source>Mac OS X 10.10 Yosemite</source>
        <translation>Mac OS X 10.10 Yosemite</translation>
    </message>
    <message>
        <source>Mac OS X 10.11 ElCapitan</source>
        <translation>Mac OS X 10.11 ElCapitan</translation>
    </message>
    <message>
        <source>macOS 10.12 Sierra</source>
        <translation>macOS 10.12 Sierra</translation>
    </message>
    <message>
        <source>macOS 10.13 High Sierra</source>
        <translation>macOS 10.13 High Sierra</translation>
    </message>
    <message>
        <source>macOS 10.14 Mojave</source>
        <translation>macOS 10.14 Mojave</translation>
    </message>
    <message>
        <source>macOS 10.15 Catalina</source>
        <translation>macOS 10.15 Catalina</translation>
    </message>
    <message>
        <source>macOS 11 Big Sur</source>
        <translation>macOS 11 Big Sur</translation>
    </message>
    <message>
        <source>macOS 12 Monterey</source>
        <translation>macOS 12 Monterey</translation>
    </message>
    <message>
        <source>macOS 13 Ventura</source>
        <translation>macOS 13 Ventura</translation>
    </message>
    <message>
        <source>macOS 14 Sonoma</source>
        <translation>macOS 14 Sonoma</translation>
    </message>
    <message>
        <source>macOS 15 Sequoia</source>
        <translation>macOS 15 Sequoia</translation>
    </message>
    <message>
        <source>macOS 26 Tahoe</source>
        <translation>macOS 26 Tahoe</translation>
    </message>
    <message>
        <source>macOS 27 Golden Gate</source>
        <translation>macOS 27 Golden Gate</translation>
    </message>
    <message>
        <source>Windows</source>
        <translation>Windows</translation>
    </message>
    <message>
        <source>Windows Dravik</source>
        <translation>Windows Dravik</translation>
    </message>
    <message>
        <source>Windows 2000</source>
        <translation>Windows 2000</translation>
    </message>
    <message>
        <source>Windows XP</source>
        <translation>Windows XP</translation>
    </message>
    <message>
        <source>Windows Vista</source>
        <translation>Windows Vista</translation>
    </message>
    <message>
        <source>Windows 7</source>
        <translation>Windows 7</translation>
    </message>
    <message>
        <source>Windows 8</source>
        <translation>Windows 8</translation>
    </message>
    <message>
        <source>Windows 8.1</source>
        <translation>Windows 8.1</translation>
    </message>
    <message>
        <source>Windows 10.0</source>
        <translation>Windows 10.0</translation>
    </message>
    <message>
        <source>Windows 11.0</source>
        <translation>Windows 11.0</translation>
    </message>
    <message>
        <source>Windows Server 2008 R2</source>
        <translation>Windows Server 2008 R2</translation>
    </message>
    <message>
        <source>Windows Server 2012</source>
        <translation>Windows Server 2012</translation>
    </message>
    <message>
        <source>Windows Server 2012 R2</source>
        <translation>Windows Server 2012 R2</translation>
    </message>
    <message>
        <source>Windows Server 2016</source>
        <translation>Windows Server 2016</translation>
    </message>
    <message>
        <source>Windows Server 2019</source>
        <translation>Windows Server 2019</translation>
    </message>
    <message>
        <source>Windows Server 2022</source>
        <translation>Windows Server 2022</translation>
    </message>
    <message>
        <source>Windows Server 2025</source>
        <translation>Windows Server 2025</translation>
    </message>
    <message>
        <source>Apple iOS</source>
        <translation>Apple iOS</translation>
    </message>
    <message>
        <source>Linux</source>
        <translation>Linux</translation>
    </message>
    <message>
        <source>Android</source>
        <translation>Android</translation>
    </message>
    <message>
        <source>ChromeOS</source>
        <translation>ChromeOS</translation>
    </message>
    <message>
        <source>Apple tvOS</source>
        <translation>Apple tvOS</translation>
    </message>
    <message>
        <source>Apple visionOS</source>
        <translation>Apple visionOS</translation>
    </message>
    <message>
        <source> (%1.%2)</source>
        <translation> (%1.%2)</translation>
    </message>
    <message>
        <source> (%1.%2.%3)</source>
        <translation> (%1.%2.%3)</translation>
    </message>
    <message>
        <source>Important system software is now being installed on your computer...</source>
        <translation>Se está instalando software importante del sistema en su ordenador...</translation>
    </message>
    <message>
        <source>Do not shut down your computer.  It will automatically reboot when the installation is complete.</source>
        <translation>No apague el ordenador.  Se reiniciará automáticamente cuando termine la instalación.</translation>
    </message>
    <message>
        <source>iOS Enterprise - </source>
        <translation>iOS Enterprise - </translation>
    </message>
    <message>
        <source>iOS Document - </source>
        <translation>Documento iOS - </translation>
    </message>
    <message>
        <source>Winget - </source>
        <translation>Winget - </translation>
    </message>
    <message>
        <source>Initial Revision</source>
        <translation>Revisión inicial</translation>
    </message>
    <message>
        <source>days</source>
        <translation>días</translation>
    </message>
    <message>
        <source>hours</source>
        <translation>horas</translation>
    </message>
    <message>
        <source>minutes</source>
        <translation>minutos</translation>
    </message>
    <message>
        <source>seconds</source>
        <translation>segundos</translation>
    </message>
    <message>
        <source>ERROR: Body MUST contain the text &apos;%1&apos;.</source>
        <translation>ERROR: el cuerpo DEBE contener el texto &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>WARNING: Subject can contain the text &apos;%1&apos;.</source>
        <translation>ADVERTENCIA: el asunto puede contener el texto &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>WARNING: Body can contain the text &apos;%1&apos;.</source>
        <translation>ADVERTENCIA: el cuerpo puede contener el texto &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>UserName</source>
        <translation>Nombre de usuario</translation>
    </message>
    <message>
        <source>EMail</source>
        <translation>Correo electrónico</translation>
    </message>
    <message>
        <source>First Name</source>
        <translation>Nombre de pila</translation>
    </message>
    <message>
        <source>Last Name</source>
        <translation>Apellidos</translation>
    </message>
    <message>
        <source>Full Name</source>
        <translation>Nombre completo</translation>
    </message>
    <message>
        <source>Text Literal</source>
        <translation>Texto literal</translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation>Dirección IP</translation>
    </message>
    <message>
        <source>LDAP Spec</source>
        <translation>Especificación LDAP</translation>
    </message>
    <message>
        <source>LDAP Spec NonRec</source>
        <translation>Especificación LDAP no recursiva</translation>
    </message>
    <message>
        <source>Text Replacement ID</source>
        <translation>ID de sustitución de texto</translation>
    </message>
    <message>
        <source>Query</source>
        <translation>Consulta</translation>
    </message>
    <message>
        <source>iPad</source>
        <comment>IOSDeviceTypeField</comment>
        <translation>iPad</translation>
    </message>
    <message>
        <source>iPod</source>
        <comment>IOSDeviceTypeField</comment>
        <translation>iPod</translation>
    </message>
    <message>
        <source>iPhone</source>
        <comment>IOSDeviceTypeField</comment>
        <translation>iPhone</translation>
    </message>
    <message>
        <source>Any iOS Device</source>
        <comment>IOSDeviceTypeField</comment>
        <translation>Cualquier dispositivo iOS</translation>
    </message>
    <message>
        <source>Requirement Scripts</source>
        <translation>Scripts de requisitos</translation>
    </message>
    <message>
        <source>Preflight Scripts</source>
        <translation>Scripts previos</translation>
    </message>
    <message>
        <source>Activation Scripts</source>
        <translation>Scripts de activación</translation>
    </message>
    <message>
        <source>Postflight Scripts</source>
        <translation>Scripts posteriores</translation>
    </message>
    <message>
        <source>Verification Scripts</source>
        <translation>Scripts de verificación</translation>
    </message>
    <message>
        <source>Pre-Uninstallation Scripts</source>
        <translation>Scripts previos a la desinstalación</translation>
    </message>
    <message>
        <source>Post-Uninstallation Scripts</source>
        <translation>Scripts posteriores a la desinstalación</translation>
    </message>
    <message>
        <source>Package Installer Script</source>
        <translation>Script del instalador de paquetes</translation>
    </message>
    <message>
        <source>Unnamed</source>
        <translation>Sin nombre</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Correcto</translation>
    </message>
    <message>
        <source>Failure</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Conversion Error</source>
        <translation>Error de conversión</translation>
    </message>
    <message>
        <source>Value Not Acceptable</source>
        <translation>Valor no aceptable</translation>
    </message>
    <message>
        <source>Attribute Does Not Exist In LDAP Schema</source>
        <translation>El atributo no existe en el esquema LDAP</translation>
    </message>
    <message>
        <source>Matching LDAP User Not Found</source>
        <translation>No se encontró un usuario LDAP coincidente</translation>
    </message>
    <message>
        <source>An Expected LDAP Computer &apos;%1&apos; Was Not Found For This Client</source>
        <translation>No se encontró el equipo LDAP esperado '%1' para este cliente</translation>
    </message>
</context>
<context>
    <name>QueryExecutor</name>
    <message>
        <source>Error while executing query: %1
%2</source>
        <translation>Error al ejecutar la consulta: %1
%2</translation>
    </message>
    <message>
        <source>Error while getting report : %1
%2</source>
        <translation>Error al obtener el informe: %1
%2</translation>
    </message>
    <message>
        <source>Error while executing report: invalid report %1</source>
        <translation>Error al ejecutar el informe: informe no válido %1</translation>
    </message>
</context>
<context>
    <name>RuleModel</name>
    <message>
        <source>Expression</source>
        <translation>Expresión</translation>
    </message>
</context>
<context>
    <name>ZipArchiver</name>
    <message>
        <source>unknown libarchive error</source>
        <translation>error desconocido de libarchive</translation>
    </message>
    <message>
        <source>Failed to read %1: %2</source>
        <translation>No se pudo leer %1: %2</translation>
    </message>
    <message>
        <source>Refusing to extract %1 outside of %2</source>
        <translation>Se rechaza extraer %1 fuera de %2</translation>
    </message>
    <message>
        <source>Failed to create directory %1</source>
        <translation>No se pudo crear la carpeta %1</translation>
    </message>
    <message>
        <source>Failed to extract file %1: %2</source>
        <translation>No se pudo extraer el archivo %1: %2</translation>
    </message>
    <message>
        <source>Failed to write file data for %1: %2</source>
        <translation>No se pudieron escribir los datos del archivo %1: %2</translation>
    </message>
    <message>
        <source>Failed to add %1 to the zip file: %2</source>
        <translation>No se pudo añadir %1 al archivo zip: %2</translation>
    </message>
    <message>
        <source>not a file, folder or link</source>
        <translation>no es un archivo, una carpeta ni un enlace</translation>
    </message>
</context>
</TS>
