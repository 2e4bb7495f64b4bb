<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>AboutToolWindow</name>
    <message>
        <source>About</source>
        <translation>關於</translation>
    </message>
    <message>
        <source>Version 1.00</source>
        <translation>版本 1.00</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
</context>
<context>
    <name>EffectToolWindow</name>
    <message>
        <source>Color Effect</source>
        <translation>色彩效果</translation>
    </message>
</context>
<context>
    <name>FilmControls</name>
    <message>
        <source>Open a film</source>
        <translation>開啟影片</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>播放</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>暫停</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Fast reverse</source>
        <translation>快速倒轉</translation>
    </message>
    <message>
        <source>Fast forward</source>
        <translation>快轉</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>音量</translation>
    </message>
    <message>
        <source>All supported media files (%1)</source>
        <translation>所有支援的媒體檔案 (%1)</translation>
    </message>
</context>
<context>
    <name>FilmSource</name>
    <message>
        <source>Sound only</source>
        <translation>僅有聲音</translation>
    </message>
    <message>
        <source>This file cannot be played.</source>
        <translation>無法播放此檔案。</translation>
    </message>
</context>
<context>
    <name>ImageCanvas</name>
    <message>
        <source>Waiting for the camera…</source>
        <translation>正在等待攝影機…</translation>
    </message>
    <message>
        <source>The camera is disconnected.</source>
        <translation>攝影機已中斷連線。</translation>
    </message>
    <message>
        <source>The camera sends pictures that cannot be shown.</source>
        <translation>攝影機傳送的畫面無法顯示。</translation>
    </message>
    <message>
        <source>Camera disconnected. The recording was saved.</source>
        <translation>攝影機已中斷連線。錄影已儲存。</translation>
    </message>
    <message>
        <source>The camera is back: recording goes on in a new movie.</source>
        <translation>攝影機已恢復：錄影將在新的影片中繼續。</translation>
    </message>
    <message>
        <source>The camera came back too late to go on recording.</source>
        <translation>攝影機恢復得太晚，無法繼續錄影。</translation>
    </message>
</context>
<context>
    <name>LiveSource</name>
    <message>
        <source>The camera cannot stream at the recording resolution.</source>
        <translation>攝影機無法以錄影解析度傳送影像。</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Width</source>
        <translation>粗細</translation>
    </message>
    <message>
        <source>Line Width</source>
        <translation>線條粗細</translation>
    </message>
    <message>
        <source>Line Color</source>
        <translation>線條顏色</translation>
    </message>
    <message>
        <source>Fill Color</source>
        <translation>填滿顏色</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>即時影像</translation>
    </message>
    <message>
        <source>Film</source>
        <translation>影片</translation>
    </message>
    <message>
        <source>Photograph</source>
        <translation>相片</translation>
    </message>
    <message>
        <source>Drawing Board</source>
        <translation>畫板</translation>
    </message>
    <message>
        <source>Noting</source>
        <translation>註記</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>直線</translation>
    </message>
    <message>
        <source>Rectangle</source>
        <translation>矩形</translation>
    </message>
    <message>
        <source>Freehand</source>
        <translation>手繪</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>圓形</translation>
    </message>
    <message>
        <source>Arrow</source>
        <translation>箭頭</translation>
    </message>
    <message>
        <source>Triangle</source>
        <translation>三角形</translation>
    </message>
    <message>
        <source>Eraser</source>
        <translation>橡皮擦</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>文字</translation>
    </message>
    <message>
        <source>Erase all</source>
        <translation>全部清除</translation>
    </message>
    <message>
        <source>Clip image</source>
        <translation>複製區域</translation>
    </message>
    <message>
        <source>Hand</source>
        <translation>手形工具</translation>
    </message>
    <message>
        <source>Fill background</source>
        <translation>填滿背景</translation>
    </message>
    <message>
        <source>Assisting</source>
        <translation>輔助</translation>
    </message>
    <message>
        <source>Mask</source>
        <translation>遮罩</translation>
    </message>
    <message>
        <source>Effect</source>
        <translation>效果</translation>
    </message>
    <message>
        <source>Adjustment</source>
        <translation>調整</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>縮小</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>放大</translation>
    </message>
    <message>
        <source>Reset zoom</source>
        <translation>重設縮放</translation>
    </message>
    <message>
        <source>Auto focus</source>
        <translation>自動對焦</translation>
    </message>
    <message>
        <source>Brightness down</source>
        <translation>降低亮度</translation>
    </message>
    <message>
        <source>Brightness up</source>
        <translation>提高亮度</translation>
    </message>
    <message>
        <source>Rotate</source>
        <translation>旋轉</translation>
    </message>
    <message>
        <source>Freeze</source>
        <translation>凍結畫面</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>錄影</translation>
    </message>
    <message>
        <source>Record video</source>
        <translation>錄影</translation>
    </message>
    <message>
        <source>Take snapshot</source>
        <translation>拍照</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>列印</translation>
    </message>
    <message>
        <source>Background Color</source>
        <translation>背景顏色</translation>
    </message>
    <message>
        <source>Please select a folder first.</source>
        <translation>請先選擇資料夾。</translation>
    </message>
    <message>
        <source>No printers found on this system.</source>
        <translation>這部電腦上找不到任何印表機。</translation>
    </message>
    <message>
        <source>There is no picture to print.</source>
        <translation>沒有可列印的影像。</translation>
    </message>
    <message>
        <source>The picture could not be printed.</source>
        <translation>無法列印影像。</translation>
    </message>
</context>
<context>
    <name>MaskToolWindow</name>
    <message>
        <source>Effect</source>
        <translation>效果</translation>
    </message>
</context>
<context>
    <name>OSDProcessor</name>
    <message>
        <source>Best fit</source>
        <translation>最適</translation>
    </message>
</context>
<context>
    <name>PhotographControls</name>
    <message>
        <source>Open a photograph and its folder</source>
        <translation>開啟相片及其資料夾</translation>
    </message>
    <message>
        <source>Previous photograph</source>
        <translation>上一張相片</translation>
    </message>
    <message>
        <source>Slide show</source>
        <translation>投影片放映</translation>
    </message>
    <message>
        <source>Next photograph</source>
        <translation>下一張相片</translation>
    </message>
    <message>
        <source>Thumbnails</source>
        <translation>縮圖</translation>
    </message>
    <message>
        <source>Slide-show interval</source>
        <translation>投影片放映間隔</translation>
    </message>
</context>
<context>
    <name>PhotographSource</name>
    <message>
        <source>This picture cannot be shown.</source>
        <translation>無法顯示此圖片。</translation>
    </message>
</context>
<context>
    <name>RecordingCommand</name>
    <message>
        <source>Please select a folder first.</source>
        <translation>請先選擇資料夾。</translation>
    </message>
    <message>
        <source>No camera is connected. Connect the camera and try again.</source>
        <translation>未連接攝影機。請連接攝影機後再試一次。</translation>
    </message>
    <message>
        <source>The recording could not be saved: %1</source>
        <translation>無法儲存錄影：%1</translation>
    </message>
    <message>
        <source>The camera sends pictures that cannot be shown.</source>
        <translation>攝影機傳送的畫面無法顯示。</translation>
    </message>
</context>
<context>
    <name>SettingsToolWindow</name>
    <message>
        <source>Setting</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>Single</source>
        <translation>單張</translation>
    </message>
    <message>
        <source>Continuous</source>
        <translation>連拍</translation>
    </message>
    <message>
        <source>sec</source>
        <translation>秒</translation>
    </message>
    <message>
        <source>min</source>
        <translation>分鐘</translation>
    </message>
    <message>
        <source>hr</source>
        <translation>小時</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>來源</translation>
    </message>
    <message>
        <source>Diduvade Revuza</source>
        <translation>Diduvade Revuza</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>解析度</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>錄影</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>拍照</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>間隔</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>儲存至</translation>
    </message>
    <message>
        <source>RecordingSave</source>
        <translation>錄影儲存</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>瀏覽</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Question</source>
        <translation>確認</translation>
    </message>
    <message>
        <source>Using a recording resolution of 1920x1080 may cause low framerate when the PC isn&apos;t powerful. Continue?</source>
        <translation>錄影解析度設為 1920x1080 時，若電腦效能不足，影格速率可能會偏低。要繼續嗎？</translation>
    </message>
    <message>
        <source>Power line</source>
        <translation>電源頻率</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>關閉</translation>
    </message>
    <message>
        <source>Focus</source>
        <translation>對焦</translation>
    </message>
    <message>
        <source>Exposure</source>
        <translation>曝光</translation>
    </message>
    <message>
        <source>White balance</source>
        <translation>白平衡</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>自動</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>鎖定</translation>
    </message>
    <message>
        <source>Fixed</source>
        <translation>固定</translation>
    </message>
    <message>
        <source>Presentation screen</source>
        <translation>簡報螢幕</translation>
    </message>
    <message>
        <source>This screen</source>
        <translation>此螢幕</translation>
    </message>
    <message>
        <source>The other screen</source>
        <translation>另一個螢幕</translation>
    </message>
</context>
<context>
    <name>ShortcutOverlay</name>
    <message>
        <source>Full screen on or off</source>
        <translation>全螢幕開啟或關閉</translation>
    </message>
    <message>
        <source>Leave full screen, then stop the slide show</source>
        <translation>離開全螢幕，再停止投影片播放</translation>
    </message>
    <message>
        <source>Zoom in, zoom out (hold to keep zooming)</source>
        <translation>放大、縮小（按住可持續縮放）</translation>
    </message>
    <message>
        <source>Reset zoom</source>
        <translation>重設縮放</translation>
    </message>
    <message>
        <source>Arrow keys</source>
        <translation>方向鍵</translation>
    </message>
    <message>
        <source>Move the zoomed picture; previous, next photograph</source>
        <translation>移動放大的畫面；上一張、下一張相片</translation>
    </message>
    <message>
        <source>Previous, next photograph; film backward, forward</source>
        <translation>上一張、下一張相片；影片倒轉、快轉</translation>
    </message>
    <message>
        <source>First, last photograph</source>
        <translation>第一張、最後一張相片</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>空白鍵</translation>
    </message>
    <message>
        <source>Play or pause</source>
        <translation>播放或暫停</translation>
    </message>
    <message>
        <source>Start the slide show</source>
        <translation>開始投影片播放</translation>
    </message>
    <message>
        <source>Rotate clockwise, counter-clockwise</source>
        <translation>順時針、逆時針旋轉</translation>
    </message>
    <message>
        <source>Mirror left to right, flip upside down</source>
        <translation>左右鏡像、上下翻轉</translation>
    </message>
    <message>
        <source>Freeze</source>
        <translation>凍結畫面</translation>
    </message>
    <message>
        <source>Auto focus</source>
        <translation>自動對焦</translation>
    </message>
    <message>
        <source>Brightness down, up</source>
        <translation>降低、提高亮度</translation>
    </message>
    <message>
        <source>Black screen on or off</source>
        <translation>黑畫面開啟或關閉</translation>
    </message>
    <message>
        <source>Take snapshot</source>
        <translation>拍照</translation>
    </message>
    <message>
        <source>Record video</source>
        <translation>錄影</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>列印</translation>
    </message>
    <message>
        <source>Undo, redo</source>
        <translation>復原、重做</translation>
    </message>
    <message>
        <source>Erase all</source>
        <translation>全部清除</translation>
    </message>
    <message>
        <source>Live, Film, Photograph, Drawing Board</source>
        <translation>即時影像、影片、相片、畫板</translation>
    </message>
    <message>
        <source>This list; any key closes it</source>
        <translation>此清單；按任意鍵關閉</translation>
    </message>
</context>
<context>
    <name>TextToolWindow</name>
    <message>
        <source>Text</source>
        <translation>文字</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>顏色</translation>
    </message>
</context>
<context>
    <name>WindowDialogs</name>
    <message>
        <source>Error</source>
        <translation>錯誤</translation>
    </message>
</context>
</TS>
