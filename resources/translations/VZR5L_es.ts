<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>AboutToolWindow</name>
    <message>
        <source>About</source>
        <translation>Acerca de</translation>
    </message>
    <message>
        <source>Version 1.00</source>
        <translation>Versión 1.00</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
</context>
<context>
    <name>EffectToolWindow</name>
    <message>
        <source>Color Effect</source>
        <translation>Efecto de color</translation>
    </message>
</context>
<context>
    <name>FilmControls</name>
    <message>
        <source>Open a film</source>
        <translation>Abrir una película</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Reproducir</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pausa</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Detener</translation>
    </message>
    <message>
        <source>Fast reverse</source>
        <translation>Retroceso rápido</translation>
    </message>
    <message>
        <source>Fast forward</source>
        <translation>Avance rápido</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Volumen</translation>
    </message>
    <message>
        <source>All supported media files (%1)</source>
        <translation>Todos los archivos multimedia compatibles (%1)</translation>
    </message>
</context>
<context>
    <name>FilmSource</name>
    <message>
        <source>Sound only</source>
        <translation>Solo sonido</translation>
    </message>
    <message>
        <source>This file cannot be played.</source>
        <translation>Este archivo no se puede reproducir.</translation>
    </message>
</context>
<context>
    <name>ImageCanvas</name>
    <message>
        <source>Waiting for the camera…</source>
        <translation>Esperando la cámara…</translation>
    </message>
    <message>
        <source>The camera is disconnected.</source>
        <translation>La cámara está desconectada.</translation>
    </message>
    <message>
        <source>The camera sends pictures that cannot be shown.</source>
        <translation>La cámara envía imágenes que no se pueden mostrar.</translation>
    </message>
    <message>
        <source>Camera disconnected. The recording was saved.</source>
        <translation>Cámara desconectada. La grabación se ha guardado.</translation>
    </message>
    <message>
        <source>The camera is back: recording goes on in a new movie.</source>
        <translation>La cámara ha vuelto: la grabación continúa en un vídeo nuevo.</translation>
    </message>
    <message>
        <source>The camera came back too late to go on recording.</source>
        <translation>La cámara volvió demasiado tarde para continuar la grabación.</translation>
    </message>
</context>
<context>
    <name>LiveSource</name>
    <message>
        <source>The camera cannot stream at the recording resolution.</source>
        <translation>La cámara no puede transmitir con la resolución de grabación.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Width</source>
        <translation>Grosor</translation>
    </message>
    <message>
        <source>Line Width</source>
        <translation>Grosor de línea</translation>
    </message>
    <message>
        <source>Line Color</source>
        <translation>Color de línea</translation>
    </message>
    <message>
        <source>Fill Color</source>
        <translation>Relleno</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>En vivo</translation>
    </message>
    <message>
        <source>Film</source>
        <translation>Vídeo</translation>
    </message>
    <message>
        <source>Photograph</source>
        <translation>Foto</translation>
    </message>
    <message>
        <source>Drawing Board</source>
        <translation>Pizarra</translation>
    </message>
    <message>
        <source>Noting</source>
        <translation>Anotación</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Línea</translation>
    </message>
    <message>
        <source>Rectangle</source>
        <translation>Rectángulo</translation>
    </message>
    <message>
        <source>Freehand</source>
        <translation>Mano alzada</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>Círculo</translation>
    </message>
    <message>
        <source>Arrow</source>
        <translation>Flecha</translation>
    </message>
    <message>
        <source>Triangle</source>
        <translation>Triángulo</translation>
    </message>
    <message>
        <source>Eraser</source>
        <translation>Borrador</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Texto</translation>
    </message>
    <message>
        <source>Erase all</source>
        <translation>Borrar todo</translation>
    </message>
    <message>
        <source>Clip image</source>
        <translation>Copiar área</translation>
    </message>
    <message>
        <source>Hand</source>
        <translation>Mano</translation>
    </message>
    <message>
        <source>Fill background</source>
        <translation>Rellenar fondo</translation>
    </message>
    <message>
        <source>Assisting</source>
        <translation>Herramientas</translation>
    </message>
    <message>
        <source>Mask</source>
        <translation>Máscara</translation>
    </message>
    <message>
        <source>Effect</source>
        <translation>Efecto</translation>
    </message>
    <message>
        <source>Adjustment</source>
        <translation>Ajustes</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>Alejar</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>Acercar</translation>
    </message>
    <message>
        <source>Reset zoom</source>
        <translation>Restablecer zoom</translation>
    </message>
    <message>
        <source>Auto focus</source>
        <translation>Enfoque automático</translation>
    </message>
    <message>
        <source>Brightness down</source>
        <translation>Bajar el brillo</translation>
    </message>
    <message>
        <source>Brightness up</source>
        <translation>Subir el brillo</translation>
    </message>
    <message>
        <source>Rotate</source>
        <translation>Girar</translation>
    </message>
    <message>
        <source>Freeze</source>
        <translation>Congelar imagen</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Grabación</translation>
    </message>
    <message>
        <source>Record video</source>
        <translation>Grabar vídeo</translation>
    </message>
    <message>
        <source>Take snapshot</source>
        <translation>Tomar una foto</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Configuración</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Imprimir</translation>
    </message>
    <message>
        <source>Background Color</source>
        <translation>Color de fondo</translation>
    </message>
    <message>
        <source>Please select a folder first.</source>
        <translation>Seleccione primero una carpeta.</translation>
    </message>
    <message>
        <source>No printers found on this system.</source>
        <translation>No se encontró ninguna impresora en este sistema.</translation>
    </message>
    <message>
        <source>There is no picture to print.</source>
        <translation>No hay ninguna imagen para imprimir.</translation>
    </message>
    <message>
        <source>The picture could not be printed.</source>
        <translation>No se pudo imprimir la imagen.</translation>
    </message>
</context>
<context>
    <name>MaskToolWindow</name>
    <message>
        <source>Effect</source>
        <translation>Efecto</translation>
    </message>
</context>
<context>
    <name>OSDProcessor</name>
    <message>
        <source>Best fit</source>
        <translation>Ajuste</translation>
    </message>
</context>
<context>
    <name>PhotographControls</name>
    <message>
        <source>Open a photograph and its folder</source>
        <translation>Abrir una foto y su carpeta</translation>
    </message>
    <message>
        <source>Previous photograph</source>
        <translation>Foto anterior</translation>
    </message>
    <message>
        <source>Slide show</source>
        <translation>Presentación</translation>
    </message>
    <message>
        <source>Next photograph</source>
        <translation>Foto siguiente</translation>
    </message>
    <message>
        <source>Thumbnails</source>
        <translation>Miniaturas</translation>
    </message>
    <message>
        <source>Slide-show interval</source>
        <translation>Intervalo de la presentación</translation>
    </message>
</context>
<context>
    <name>PhotographSource</name>
    <message>
        <source>This picture cannot be shown.</source>
        <translation>Esta imagen no se puede mostrar.</translation>
    </message>
</context>
<context>
    <name>RecordingCommand</name>
    <message>
        <source>Please select a folder first.</source>
        <translation>Seleccione primero una carpeta.</translation>
    </message>
    <message>
        <source>No camera is connected. Connect the camera and try again.</source>
        <translation>No hay ninguna cámara conectada. Conecte la cámara e inténtelo de nuevo.</translation>
    </message>
    <message>
        <source>The recording could not be saved: %1</source>
        <translation>No se pudo guardar la grabación: %1</translation>
    </message>
    <message>
        <source>The camera sends pictures that cannot be shown.</source>
        <translation>La cámara envía imágenes que no se pueden mostrar.</translation>
    </message>
</context>
<context>
    <name>SettingsToolWindow</name>
    <message>
        <source>Setting</source>
        <translation>Configuración</translation>
    </message>
    <message>
        <source>Single</source>
        <translation>Única</translation>
    </message>
    <message>
        <source>Continuous</source>
        <translation>Continua</translation>
    </message>
    <message>
        <source>sec</source>
        <translation>s</translation>
    </message>
    <message>
        <source>min</source>
        <translation>min</translation>
    </message>
    <message>
        <source>hr</source>
        <translation>h</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Origen</translation>
    </message>
    <message>
        <source>Diduvade Revuza</source>
        <translation>Diduvade Revuza</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>Resolución</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Grabación</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>Captura</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Intervalo</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>Guardar en</translation>
    </message>
    <message>
        <source>RecordingSave</source>
        <translation>Grabaciones</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Examinar</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Question</source>
        <translation>Pregunta</translation>
    </message>
    <message>
        <source>Using a recording resolution of 1920x1080 may cause low framerate when the PC isn&apos;t powerful. Continue?</source>
        <translation>Grabar a 1920x1080 puede reducir la velocidad de fotogramas si el equipo no es lo bastante potente. ¿Desea continuar?</translation>
    </message>
    <message>
        <source>Power line</source>
        <translation>Red eléctrica</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Focus</source>
        <translation>Enfoque</translation>
    </message>
    <message>
        <source>Exposure</source>
        <translation>Exposición</translation>
    </message>
    <message>
        <source>White balance</source>
        <translation>Bal. blancos</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>Fijo</translation>
    </message>
    <message>
        <source>Fixed</source>
        <translation>Fija</translation>
    </message>
    <message>
        <source>Presentation screen</source>
        <translation>Pantalla de presentación</translation>
    </message>
    <message>
        <source>This screen</source>
        <translation>Esta pantalla</translation>
    </message>
    <message>
        <source>The other screen</source>
        <translation>La otra pantalla</translation>
    </message>
</context>
<context>
    <name>ShortcutOverlay</name>
    <message>
        <source>Full screen on or off</source>
        <translation>Pantalla completa sí o no</translation>
    </message>
    <message>
        <source>Leave full screen, then stop the slide show</source>
        <translation>Salir de pantalla completa y luego detener la presentación</translation>
    </message>
    <message>
        <source>Zoom in, zoom out (hold to keep zooming)</source>
        <translation>Acercar, alejar (mantener para seguir)</translation>
    </message>
    <message>
        <source>Reset zoom</source>
        <translation>Restablecer zoom</translation>
    </message>
    <message>
        <source>Arrow keys</source>
        <translation>Flechas</translation>
    </message>
    <message>
        <source>Move the zoomed picture; previous, next photograph</source>
        <translation>Mover la imagen ampliada; foto anterior, siguiente</translation>
    </message>
    <message>
        <source>Previous, next photograph; film backward, forward</source>
        <translation>Foto anterior, siguiente; vídeo atrás, adelante</translation>
    </message>
    <message>
        <source>First, last photograph</source>
        <translation>Primera, última foto</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Espacio</translation>
    </message>
    <message>
        <source>Play or pause</source>
        <translation>Reproducir o pausar</translation>
    </message>
    <message>
        <source>Start the slide show</source>
        <translation>Iniciar la presentación</translation>
    </message>
    <message>
        <source>Rotate clockwise, counter-clockwise</source>
        <translation>Girar a la derecha, a la izquierda</translation>
    </message>
    <message>
        <source>Mirror left to right, flip upside down</source>
        <translation>Reflejar de izquierda a derecha, invertir</translation>
    </message>
    <message>
        <source>Freeze</source>
        <translation>Congelar imagen</translation>
    </message>
    <message>
        <source>Auto focus</source>
        <translation>Enfoque automático</translation>
    </message>
    <message>
        <source>Brightness down, up</source>
        <translation>Bajar, subir el brillo</translation>
    </message>
    <message>
        <source>Black screen on or off</source>
        <translation>Pantalla negra sí o no</translation>
    </message>
    <message>
        <source>Take snapshot</source>
        <translation>Tomar una foto</translation>
    </message>
    <message>
        <source>Record video</source>
        <translation>Grabar vídeo</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Imprimir</translation>
    </message>
    <message>
        <source>Undo, redo</source>
        <translation>Deshacer, rehacer</translation>
    </message>
    <message>
        <source>Erase all</source>
        <translation>Borrar todo</translation>
    </message>
    <message>
        <source>Live, Film, Photograph, Drawing Board</source>
        <translation>En vivo, Vídeo, Foto, Pizarra</translation>
    </message>
    <message>
        <source>This list; any key closes it</source>
        <translation>Esta lista; cualquier tecla la cierra</translation>
    </message>
</context>
<context>
    <name>TextToolWindow</name>
    <message>
        <source>Text</source>
        <translation>Texto</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Color</translation>
    </message>
</context>
<context>
    <name>WindowDialogs</name>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
</context>
</TS>
