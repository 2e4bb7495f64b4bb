<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>AboutToolWindow</name>
    <message>
        <source>About</source>
        <translation>О программе</translation>
    </message>
    <message>
        <source>Version 1.00</source>
        <translation>Версия 1.00</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>EffectToolWindow</name>
    <message>
        <source>Color Effect</source>
        <translation>Цветовой эффект</translation>
    </message>
</context>
<context>
    <name>FilmControls</name>
    <message>
        <source>Open a film</source>
        <translation>Открыть фильм</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Воспроизвести</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Пауза</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Стоп</translation>
    </message>
    <message>
        <source>Fast reverse</source>
        <translation>Быстрая перемотка назад</translation>
    </message>
    <message>
        <source>Fast forward</source>
        <translation>Быстрая перемотка вперёд</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>Громкость</translation>
    </message>
    <message>
        <source>All supported media files (%1)</source>
        <translation>Все поддерживаемые медиафайлы (%1)</translation>
    </message>
</context>
<context>
    <name>FilmSource</name>
    <message>
        <source>Sound only</source>
        <translation>Только звук</translation>
    </message>
    <message>
        <source>This file cannot be played.</source>
        <translation>Этот файл невозможно воспроизвести.</translation>
    </message>
</context>
<context>
    <name>ImageCanvas</name>
    <message>
        <source>Waiting for the camera…</source>
        <translation>Ожидание камеры…</translation>
    </message>
    <message>
        <source>The camera is disconnected.</source>
        <translation>Камера отключена.</translation>
    </message>
    <message>
        <source>The camera sends pictures that cannot be shown.</source>
        <translation>Камера передаёт изображения, которые нельзя показать.</translation>
    </message>
    <message>
        <source>Camera disconnected. The recording was saved.</source>
        <translation>Камера отключена. Запись сохранена.</translation>
    </message>
    <message>
        <source>The camera is back: recording goes on in a new movie.</source>
        <translation>Камера снова подключена: запись продолжается в новый ролик.</translation>
    </message>
    <message>
        <source>The camera came back too late to go on recording.</source>
        <translation>Камера вернулась слишком поздно, чтобы продолжить запись.</translation>
    </message>
</context>
<context>
    <name>LiveSource</name>
    <message>
        <source>The camera cannot stream at the recording resolution.</source>
        <translation>Камера не может передавать изображение с разрешением записи.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Width</source>
        <translation>Толщина</translation>
    </message>
    <message>
        <source>Line Width</source>
        <translation>Толщина линии</translation>
    </message>
    <message>
        <source>Line Color</source>
        <translation>Цвет линии</translation>
    </message>
    <message>
        <source>Fill Color</source>
        <translation>Заливка</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>Камера</translation>
    </message>
    <message>
        <source>Film</source>
        <translation>Видео</translation>
    </message>
    <message>
        <source>Photograph</source>
        <translation>Фото</translation>
    </message>
    <message>
        <source>Drawing Board</source>
        <translation>Доска</translation>
    </message>
    <message>
        <source>Noting</source>
        <translation>Пометки</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Линия</translation>
    </message>
    <message>
        <source>Rectangle</source>
        <translation>Прямоугольник</translation>
    </message>
    <message>
        <source>Freehand</source>
        <translation>От руки</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>Круг</translation>
    </message>
    <message>
        <source>Arrow</source>
        <translation>Стрелка</translation>
    </message>
    <message>
        <source>Triangle</source>
        <translation>Треугольник</translation>
    </message>
    <message>
        <source>Eraser</source>
        <translation>Ластик</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Текст</translation>
    </message>
    <message>
        <source>Erase all</source>
        <translation>Стереть всё</translation>
    </message>
    <message>
        <source>Clip image</source>
        <translation>Копировать область</translation>
    </message>
    <message>
        <source>Hand</source>
        <translation>Рука</translation>
    </message>
    <message>
        <source>Fill background</source>
        <translation>Заливка фона</translation>
    </message>
    <message>
        <source>Assisting</source>
        <translation>Дополнительно</translation>
    </message>
    <message>
        <source>Mask</source>
        <translation>Маска</translation>
    </message>
    <message>
        <source>Effect</source>
        <translation>Эффект</translation>
    </message>
    <message>
        <source>Adjustment</source>
        <translation>Регулировка</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>Уменьшить</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>Увеличить</translation>
    </message>
    <message>
        <source>Reset zoom</source>
        <translation>Сбросить масштаб</translation>
    </message>
    <message>
        <source>Auto focus</source>
        <translation>Автофокус</translation>
    </message>
    <message>
        <source>Brightness down</source>
        <translation>Уменьшить яркость</translation>
    </message>
    <message>
        <source>Brightness up</source>
        <translation>Увеличить яркость</translation>
    </message>
    <message>
        <source>Rotate</source>
        <translation>Повернуть</translation>
    </message>
    <message>
        <source>Freeze</source>
        <translation>Стоп-кадр</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Запись</translation>
    </message>
    <message>
        <source>Record video</source>
        <translation>Записать видео</translation>
    </message>
    <message>
        <source>Take snapshot</source>
        <translation>Сделать снимок</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Печать</translation>
    </message>
    <message>
        <source>Background Color</source>
        <translation>Цвет фона</translation>
    </message>
    <message>
        <source>Please select a folder first.</source>
        <translation>Сначала выберите папку.</translation>
    </message>
    <message>
        <source>No printers found on this system.</source>
        <translation>В системе не найдено ни одного принтера.</translation>
    </message>
    <message>
        <source>There is no picture to print.</source>
        <translation>Нет изображения для печати.</translation>
    </message>
    <message>
        <source>The picture could not be printed.</source>
        <translation>Не удалось напечатать изображение.</translation>
    </message>
</context>
<context>
    <name>MaskToolWindow</name>
    <message>
        <source>Effect</source>
        <translation>Эффект</translation>
    </message>
</context>
<context>
    <name>OSDProcessor</name>
    <message>
        <source>Best fit</source>
        <translation>Весь</translation>
    </message>
</context>
<context>
    <name>PhotographControls</name>
    <message>
        <source>Open a photograph and its folder</source>
        <translation>Открыть фотографию и её папку</translation>
    </message>
    <message>
        <source>Previous photograph</source>
        <translation>Предыдущая фотография</translation>
    </message>
    <message>
        <source>Slide show</source>
        <translation>Слайд-шоу</translation>
    </message>
    <message>
        <source>Next photograph</source>
        <translation>Следующая фотография</translation>
    </message>
    <message>
        <source>Thumbnails</source>
        <translation>Миниатюры</translation>
    </message>
    <message>
        <source>Slide-show interval</source>
        <translation>Интервал слайд-шоу</translation>
    </message>
</context>
<context>
    <name>PhotographSource</name>
    <message>
        <source>This picture cannot be shown.</source>
        <translation>Это изображение невозможно показать.</translation>
    </message>
</context>
<context>
    <name>RecordingCommand</name>
    <message>
        <source>Please select a folder first.</source>
        <translation>Сначала выберите папку.</translation>
    </message>
    <message>
        <source>No camera is connected. Connect the camera and try again.</source>
        <translation>Камера не подключена. Подключите камеру и повторите попытку.</translation>
    </message>
    <message>
        <source>The recording could not be saved: %1</source>
        <translation>Не удалось сохранить запись: %1</translation>
    </message>
    <message>
        <source>The camera sends pictures that cannot be shown.</source>
        <translation>Камера передаёт изображения, которые нельзя показать.</translation>
    </message>
</context>
<context>
    <name>SettingsToolWindow</name>
    <message>
        <source>Setting</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Single</source>
        <translation>Однократно</translation>
    </message>
    <message>
        <source>Continuous</source>
        <translation>Непрерывно</translation>
    </message>
    <message>
        <source>sec</source>
        <translation>с</translation>
    </message>
    <message>
        <source>min</source>
        <translation>мин</translation>
    </message>
    <message>
        <source>hr</source>
        <translation>ч</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Источник</translation>
    </message>
    <message>
        <source>Diduvade Revuza</source>
        <translation>Diduvade Revuza</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>Разрешение</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>Запись</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>Снимок</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Интервал</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>Сохранять в</translation>
    </message>
    <message>
        <source>RecordingSave</source>
        <translation>Видеозаписи</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Обзор</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Question</source>
        <translation>Вопрос</translation>
    </message>
    <message>
        <source>Using a recording resolution of 1920x1080 may cause low framerate when the PC isn&apos;t powerful. Continue?</source>
        <translation>Запись с разрешением 1920x1080 на недостаточно мощном компьютере может снизить частоту кадров. Продолжить?</translation>
    </message>
    <message>
        <source>Power line</source>
        <translation>Частота сети</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Выкл.</translation>
    </message>
    <message>
        <source>Focus</source>
        <translation>Фокус</translation>
    </message>
    <message>
        <source>Exposure</source>
        <translation>Экспозиция</translation>
    </message>
    <message>
        <source>White balance</source>
        <translation>Баланс бел.</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Авто</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>Фикс.</translation>
    </message>
    <message>
        <source>Fixed</source>
        <translation>Фикс.</translation>
    </message>
    <message>
        <source>Presentation screen</source>
        <translation>Экран для показа</translation>
    </message>
    <message>
        <source>This screen</source>
        <translation>Этот экран</translation>
    </message>
    <message>
        <source>The other screen</source>
        <translation>Другой экран</translation>
    </message>
</context>
<context>
    <name>ShortcutOverlay</name>
    <message>
        <source>Full screen on or off</source>
        <translation>Полный экран вкл./выкл.</translation>
    </message>
    <message>
        <source>Leave full screen, then stop the slide show</source>
        <translation>Выйти из полного экрана, затем остановить слайд-шоу</translation>
    </message>
    <message>
        <source>Zoom in, zoom out (hold to keep zooming)</source>
        <translation>Увеличить, уменьшить (удерживать для плавного)</translation>
    </message>
    <message>
        <source>Reset zoom</source>
        <translation>Сбросить масштаб</translation>
    </message>
    <message>
        <source>Arrow keys</source>
        <translation>Стрелки</translation>
    </message>
    <message>
        <source>Move the zoomed picture; previous, next photograph</source>
        <translation>Сдвиг увеличенного кадра; предыдущее, следующее фото</translation>
    </message>
    <message>
        <source>Previous, next photograph; film backward, forward</source>
        <translation>Предыдущее, следующее фото; видео назад, вперёд</translation>
    </message>
    <message>
        <source>First, last photograph</source>
        <translation>Первое, последнее фото</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Пробел</translation>
    </message>
    <message>
        <source>Play or pause</source>
        <translation>Воспроизведение или пауза</translation>
    </message>
    <message>
        <source>Start the slide show</source>
        <translation>Запустить слайд-шоу</translation>
    </message>
    <message>
        <source>Rotate clockwise, counter-clockwise</source>
        <translation>Повернуть по часовой, против часовой</translation>
    </message>
    <message>
        <source>Mirror left to right, flip upside down</source>
        <translation>Отразить слева направо, перевернуть</translation>
    </message>
    <message>
        <source>Freeze</source>
        <translation>Стоп-кадр</translation>
    </message>
    <message>
        <source>Auto focus</source>
        <translation>Автофокус</translation>
    </message>
    <message>
        <source>Brightness down, up</source>
        <translation>Уменьшить, увеличить яркость</translation>
    </message>
    <message>
        <source>Black screen on or off</source>
        <translation>Чёрный экран вкл./выкл.</translation>
    </message>
    <message>
        <source>Take snapshot</source>
        <translation>Сделать снимок</translation>
    </message>
    <message>
        <source>Record video</source>
        <translation>Записать видео</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Печать</translation>
    </message>
    <message>
        <source>Undo, redo</source>
        <translation>Отменить, повторить</translation>
    </message>
    <message>
        <source>Erase all</source>
        <translation>Стереть всё</translation>
    </message>
    <message>
        <source>Live, Film, Photograph, Drawing Board</source>
        <translation>Камера, Видео, Фото, Доска</translation>
    </message>
    <message>
        <source>This list; any key closes it</source>
        <translation>Этот список; любая клавиша закрывает</translation>
    </message>
</context>
<context>
    <name>TextToolWindow</name>
    <message>
        <source>Text</source>
        <translation>Текст</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Цвет</translation>
    </message>
</context>
<context>
    <name>WindowDialogs</name>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
</context>
</TS>
