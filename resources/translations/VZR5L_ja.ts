<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>AboutToolWindow</name>
    <message>
        <source>About</source>
        <translation>バージョン情報</translation>
    </message>
    <message>
        <source>Version 1.00</source>
        <translation>バージョン 1.00</translation>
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
        <translation>カラー効果</translation>
    </message>
</context>
<context>
    <name>FilmControls</name>
    <message>
        <source>Open a film</source>
        <translation>動画を開く</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>再生</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>一時停止</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Fast reverse</source>
        <translation>早戻し</translation>
    </message>
    <message>
        <source>Fast forward</source>
        <translation>早送り</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>音量</translation>
    </message>
    <message>
        <source>All supported media files (%1)</source>
        <translation>サポートされているすべてのメディアファイル (%1)</translation>
    </message>
</context>
<context>
    <name>FilmSource</name>
    <message>
        <source>Sound only</source>
        <translation>音声のみ</translation>
    </message>
    <message>
        <source>This file cannot be played.</source>
        <translation>このファイルは再生できません。</translation>
    </message>
</context>
<context>
    <name>ImageCanvas</name>
    <message>
        <source>Waiting for the camera…</source>
        <translation>カメラを待っています…</translation>
    </message>
    <message>
        <source>The camera is disconnected.</source>
        <translation>カメラが切断されています。</translation>
    </message>
    <message>
        <source>The camera sends pictures that cannot be shown.</source>
        <translation>カメラから表示できない画像が送られています。</translation>
    </message>
    <message>
        <source>Camera disconnected. The recording was saved.</source>
        <translation>カメラが切断されました。録画は保存されました。</translation>
    </message>
    <message>
        <source>The camera is back: recording goes on in a new movie.</source>
        <translation>カメラが戻りました。新しい動画で録画を続けます。</translation>
    </message>
    <message>
        <source>The camera came back too late to go on recording.</source>
        <translation>カメラの復帰が遅かったため、録画は再開されません。</translation>
    </message>
</context>
<context>
    <name>LiveSource</name>
    <message>
        <source>The camera cannot stream at the recording resolution.</source>
        <translation>カメラは録画解像度で映像を送れません。</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Width</source>
        <translation>太さ</translation>
    </message>
    <message>
        <source>Line Width</source>
        <translation>線の太さ</translation>
    </message>
    <message>
        <source>Line Color</source>
        <translation>線の色</translation>
    </message>
    <message>
        <source>Fill Color</source>
        <translation>塗りつぶし</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>ライブ</translation>
    </message>
    <message>
        <source>Film</source>
        <translation>動画</translation>
    </message>
    <message>
        <source>Photograph</source>
        <translation>写真</translation>
    </message>
    <message>
        <source>Drawing Board</source>
        <translation>描画ボード</translation>
    </message>
    <message>
        <source>Noting</source>
        <translation>注釈</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>直線</translation>
    </message>
    <message>
        <source>Rectangle</source>
        <translation>四角形</translation>
    </message>
    <message>
        <source>Freehand</source>
        <translation>フリーハンド</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>円</translation>
    </message>
    <message>
        <source>Arrow</source>
        <translation>矢印</translation>
    </message>
    <message>
        <source>Triangle</source>
        <translation>三角形</translation>
    </message>
    <message>
        <source>Eraser</source>
        <translation>消しゴム</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>テキスト</translation>
    </message>
    <message>
        <source>Erase all</source>
        <translation>すべて消去</translation>
    </message>
    <message>
        <source>Clip image</source>
        <translation>範囲をコピー</translation>
    </message>
    <message>
        <source>Hand</source>
        <translation>ハンド</translation>
    </message>
    <message>
        <source>Fill background</source>
        <translation>背景の塗りつぶし</translation>
    </message>
    <message>
        <source>Assisting</source>
        <translation>補助</translation>
    </message>
    <message>
        <source>Mask</source>
        <translation>マスク</translation>
    </message>
    <message>
        <source>Effect</source>
        <translation>効果</translation>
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
        <translation>拡大</translation>
    </message>
    <message>
        <source>Reset zoom</source>
        <translation>ズームをリセット</translation>
    </message>
    <message>
        <source>Auto focus</source>
        <translation>オートフォーカス</translation>
    </message>
    <message>
        <source>Brightness down</source>
        <translation>明るさを下げる</translation>
    </message>
    <message>
        <source>Brightness up</source>
        <translation>明るさを上げる</translation>
    </message>
    <message>
        <source>Rotate</source>
        <translation>回転</translation>
    </message>
    <message>
        <source>Freeze</source>
        <translation>静止</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>録画</translation>
    </message>
    <message>
        <source>Record video</source>
        <translation>録画</translation>
    </message>
    <message>
        <source>Take snapshot</source>
        <translation>静止画を撮影</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>印刷</translation>
    </message>
    <message>
        <source>Background Color</source>
        <translation>背景色</translation>
    </message>
    <message>
        <source>Please select a folder first.</source>
        <translation>先にフォルダーを選択してください。</translation>
    </message>
    <message>
        <source>No printers found on this system.</source>
        <translation>このシステムにはプリンターがありません。</translation>
    </message>
    <message>
        <source>There is no picture to print.</source>
        <translation>印刷する画像がありません。</translation>
    </message>
    <message>
        <source>The picture could not be printed.</source>
        <translation>画像を印刷できませんでした。</translation>
    </message>
</context>
<context>
    <name>MaskToolWindow</name>
    <message>
        <source>Effect</source>
        <translation>効果</translation>
    </message>
</context>
<context>
    <name>OSDProcessor</name>
    <message>
        <source>Best fit</source>
        <translation>全体</translation>
    </message>
</context>
<context>
    <name>PhotographControls</name>
    <message>
        <source>Open a photograph and its folder</source>
        <translation>写真とそのフォルダーを開く</translation>
    </message>
    <message>
        <source>Previous photograph</source>
        <translation>前の写真</translation>
    </message>
    <message>
        <source>Slide show</source>
        <translation>スライドショー</translation>
    </message>
    <message>
        <source>Next photograph</source>
        <translation>次の写真</translation>
    </message>
    <message>
        <source>Thumbnails</source>
        <translation>サムネイル</translation>
    </message>
    <message>
        <source>Slide-show interval</source>
        <translation>スライドショーの間隔</translation>
    </message>
</context>
<context>
    <name>PhotographSource</name>
    <message>
        <source>This picture cannot be shown.</source>
        <translation>この画像は表示できません。</translation>
    </message>
</context>
<context>
    <name>RecordingCommand</name>
    <message>
        <source>Please select a folder first.</source>
        <translation>先にフォルダーを選択してください。</translation>
    </message>
    <message>
        <source>No camera is connected. Connect the camera and try again.</source>
        <translation>カメラが接続されていません。カメラを接続してから、もう一度お試しください。</translation>
    </message>
    <message>
        <source>The recording could not be saved: %1</source>
        <translation>録画を保存できませんでした: %1</translation>
    </message>
    <message>
        <source>The camera sends pictures that cannot be shown.</source>
        <translation>カメラから表示できない画像が送られています。</translation>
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
        <translation>単写</translation>
    </message>
    <message>
        <source>Continuous</source>
        <translation>連写</translation>
    </message>
    <message>
        <source>sec</source>
        <translation>秒</translation>
    </message>
    <message>
        <source>min</source>
        <translation>分</translation>
    </message>
    <message>
        <source>hr</source>
        <translation>時間</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>ソース</translation>
    </message>
    <message>
        <source>Diduvade Revuza</source>
        <translation>Diduvade Revuza</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>解像度</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>録画</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>静止画</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>間隔</translation>
    </message>
    <message>
        <source>Save as</source>
        <translation>保存先</translation>
    </message>
    <message>
        <source>RecordingSave</source>
        <translation>録画保存先</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>参照</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Question</source>
        <translation>確認</translation>
    </message>
    <message>
        <source>Using a recording resolution of 1920x1080 may cause low framerate when the PC isn&apos;t powerful. Continue?</source>
        <translation>録画解像度を1920x1080にすると、パソコンの性能によってはフレームレートが低下することがあります。続行しますか?</translation>
    </message>
    <message>
        <source>Power line</source>
        <translation>電源周波数</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>オフ</translation>
    </message>
    <message>
        <source>Focus</source>
        <translation>フォーカス</translation>
    </message>
    <message>
        <source>Exposure</source>
        <translation>露出</translation>
    </message>
    <message>
        <source>White balance</source>
        <translation>WB</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>自動</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>固定</translation>
    </message>
    <message>
        <source>Fixed</source>
        <translation>固定</translation>
    </message>
    <message>
        <source>Presentation screen</source>
        <translation>プレゼンテーション画面</translation>
    </message>
    <message>
        <source>This screen</source>
        <translation>この画面</translation>
    </message>
    <message>
        <source>The other screen</source>
        <translation>もう一方の画面</translation>
    </message>
</context>
<context>
    <name>ShortcutOverlay</name>
    <message>
        <source>Full screen on or off</source>
        <translation>全画面表示のオン/オフ</translation>
    </message>
    <message>
        <source>Leave full screen, then stop the slide show</source>
        <translation>全画面表示を終了し、次にスライドショーを停止</translation>
    </message>
    <message>
        <source>Zoom in, zoom out (hold to keep zooming)</source>
        <translation>拡大、縮小（押し続けると連続）</translation>
    </message>
    <message>
        <source>Reset zoom</source>
        <translation>ズームをリセット</translation>
    </message>
    <message>
        <source>Arrow keys</source>
        <translation>矢印キー</translation>
    </message>
    <message>
        <source>Move the zoomed picture; previous, next photograph</source>
        <translation>拡大画像の移動、前/次の写真</translation>
    </message>
    <message>
        <source>Previous, next photograph; film backward, forward</source>
        <translation>前/次の写真、動画の巻き戻し/早送り</translation>
    </message>
    <message>
        <source>First, last photograph</source>
        <translation>最初/最後の写真</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>スペース</translation>
    </message>
    <message>
        <source>Play or pause</source>
        <translation>再生/一時停止</translation>
    </message>
    <message>
        <source>Start the slide show</source>
        <translation>スライドショーを開始</translation>
    </message>
    <message>
        <source>Rotate clockwise, counter-clockwise</source>
        <translation>右回転、左回転</translation>
    </message>
    <message>
        <source>Mirror left to right, flip upside down</source>
        <translation>左右反転、上下反転</translation>
    </message>
    <message>
        <source>Freeze</source>
        <translation>静止</translation>
    </message>
    <message>
        <source>Auto focus</source>
        <translation>オートフォーカス</translation>
    </message>
    <message>
        <source>Brightness down, up</source>
        <translation>明るさを下げる/上げる</translation>
    </message>
    <message>
        <source>Black screen on or off</source>
        <translation>黒画面のオン/オフ</translation>
    </message>
    <message>
        <source>Take snapshot</source>
        <translation>静止画を撮影</translation>
    </message>
    <message>
        <source>Record video</source>
        <translation>録画</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>印刷</translation>
    </message>
    <message>
        <source>Undo, redo</source>
        <translation>元に戻す、やり直し</translation>
    </message>
    <message>
        <source>Erase all</source>
        <translation>すべて消去</translation>
    </message>
    <message>
        <source>Live, Film, Photograph, Drawing Board</source>
        <translation>ライブ、動画、写真、描画ボード</translation>
    </message>
    <message>
        <source>This list; any key closes it</source>
        <translation>この一覧（任意のキーで閉じる）</translation>
    </message>
</context>
<context>
    <name>TextToolWindow</name>
    <message>
        <source>Text</source>
        <translation>テキスト</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>色</translation>
    </message>
</context>
<context>
    <name>WindowDialogs</name>
    <message>
        <source>Error</source>
        <translation>エラー</translation>
    </message>
</context>
</TS>
