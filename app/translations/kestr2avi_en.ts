<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>TAnalysisController</name>
    <message>
        <source>セクターラインを追加</source>
        <translation>Add a sector line</translation>
    </message>
    <message>
        <source>セクターをすべて消去</source>
        <translation>Clear all sectors</translation>
    </message>
    <message>
        <source>区間差の基準</source>
        <translation>Reference of the gaps</translation>
    </message>
    <message>
        <source>走行1</source>
        <translation>Run 1</translation>
    </message>
    <message>
        <source>最速ラップ</source>
        <translation>Fastest lap</translation>
    </message>
    <message>
        <source>区間差グラフ</source>
        <translation>Gap plots</translation>
    </message>
    <message>
        <source>ミニセクター</source>
        <translation>Minisectors</translation>
    </message>
    <message>
        <source>区間タイム表</source>
        <translation>Sector times</translation>
    </message>
    <message>
        <source>走行データを読み込んでから、走行1の軌跡をクリックしてください。</source>
        <translation>Load a run first, then click run 1&apos;s trace.</translation>
    </message>
    <message>
        <source>セクターラインは %1 本までです</source>
        <translation>At most %1 sector lines</translation>
    </message>
    <message>
        <source>セクターラインの位置で走行1の軌跡をクリックしてください</source>
        <translation>Click on the trace of run 1 where the sector line goes</translation>
    </message>
    <message>
        <source>セクターライン %1 本</source>
        <translation>%1 sector lines</translation>
    </message>
</context>
<context>
    <name>TCompositeController</name>
    <message>
        <source>車載映像に重ねる…</source>
        <translation>Lay over camera video…</translation>
    </message>
    <message>
        <source>車載映像に重ねています… %1</source>
        <translation>Laying over the camera video… %1</translation>
    </message>
    <message>
        <source>車載映像に重ねました（%1 コマ）</source>
        <translation>Laid over the camera video (%1 pictures)</translation>
    </message>
    <message>
        <source>車載映像が %1 秒で終わるため、合成もそこで終わりました（走行は %2 秒まで続きます）。</source>
        <translation>The camera video ends at %1 s, so the composite ends there too (the runs go on to %2 s).</translation>
    </message>
</context>
<context>
    <name>TCompositeDialogs</name>
    <message>
        <source>車載映像を開く</source>
        <translation>Open camera video</translation>
    </message>
    <message>
        <source>重ねた映像の保存</source>
        <translation>Save the composite video</translation>
    </message>
    <message>
        <source>MP4ファイル (*.mp4)</source>
        <translation>MP4 files (*.mp4)</translation>
    </message>
</context>
<context>
    <name>TCompressorDialog</name>
    <message>
        <source>Export quality</source>
        <translation>Export quality</translation>
    </message>
    <message>
        <source>Constant quality</source>
        <translation>Constant quality</translation>
    </message>
    <message>
        <source>Average bit rate</source>
        <translation>Average bit rate</translation>
    </message>
    <message>
        <source>Rate control</source>
        <translation>Rate control</translation>
    </message>
    <message>
        <source>%1: %2 looks like the source; %3 is better</source>
        <translation>%1: %2 looks like the source; %3 is better</translation>
    </message>
    <message>
        <source>lower</source>
        <translation>lower</translation>
    </message>
    <message>
        <source>higher</source>
        <translation>higher</translation>
    </message>
    <message>
        <source> kbit/s</source>
        <translation> kbit/s</translation>
    </message>
    <message>
        <source>Bit rate</source>
        <translation>Bit rate</translation>
    </message>
    <message>
        <source>Preset</source>
        <translation>Preset</translation>
    </message>
    <message>
        <source>One a second</source>
        <translation>One a second</translation>
    </message>
    <message>
        <source> frames</source>
        <translation> frames</translation>
    </message>
    <message>
        <source>Key frame every</source>
        <translation>Key frame every</translation>
    </message>
    <message>
        <source>Thin coloured lines keep their colour only with 4:4:4 or RGB</source>
        <translation>Thin coloured lines keep their colour only with 4:4:4 or RGB</translation>
    </message>
    <message>
        <source>Chroma</source>
        <translation>Chroma</translation>
    </message>
    <message>
        <source>None: an AVI keeps no display times, so frames are stored in the order they are shown</source>
        <translation>None: an AVI keeps no display times, so frames are stored in the order they are shown</translation>
    </message>
    <message>
        <source>B-frames</source>
        <translation>B-frames</translation>
    </message>
</context>
<context>
    <name>TDialogs</name>
    <message>
        <source>走行データ|*.dtb</source>
        <translation>Runs|*.dtb</translation>
    </message>
    <message>
        <source>コース図|*.pth</source>
        <translation>Course maps|*.pth</translation>
    </message>
    <message>
        <source>AVIファイル|*.avi</source>
        <translation>AVI files|*.avi</translation>
    </message>
    <message>
        <source>他のロガーの記録 (*.gpx *.nmea *.nma *.nme *.log *.txt *.csv *.vbo *.fit *.mp4 *.mov *.lrv);;すべてのファイル (*)</source>
        <translation>Sessions of other loggers (*.gpx *.nmea *.nma *.nme *.log *.txt *.csv *.vbo *.fit *.mp4 *.mov *.lrv);;All files (*)</translation>
    </message>
    <message>
        <source>出力が完了しました:
%1</source>
        <translation>The video is ready:
%1</translation>
    </message>
    <message>
        <source>フォルダを開く</source>
        <translation>Open Folder</translation>
    </message>
    <message>
        <source>再生</source>
        <translation>Play</translation>
    </message>
</context>
<context>
    <name>TEditController</name>
    <message>
        <source>編集(&amp;E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>走行の削除を元に戻す(&amp;U)</source>
        <translation>&amp;Undo Remove Run</translation>
    </message>
</context>
<context>
    <name>TFilesController</name>
    <message>
        <source>最近使ったファイル(&amp;M)</source>
        <translation>Recent &amp;files</translation>
    </message>
    <message>
        <source>%1 が見つからないため、最近使ったファイルから外しました。</source>
        <translation>%1 was not found and has been removed from the recent files.</translation>
    </message>
    <message>
        <source>%1 個の走行を読み込みました。空きスロットがないため、残りの %2 個は読み込んでいません。</source>
        <translation>%1 runs were loaded. %2 more were not: all slots are full.</translation>
    </message>
    <message>
        <source>空きスロットがないため、走行を読み込んでいません。走行を削除してから読み込んでください。</source>
        <translation>No run was loaded: every slot is in use. Remove a run, then load again.</translation>
    </message>
</context>
<context>
    <name>TFormMain</name>
    <message>
        <source>終了(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>ヘルプ(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>キー操作(&amp;K)</source>
        <translation>&amp;Keys</translation>
    </message>
    <message>
        <source>ファイル(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>表示(&amp;V)</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>出力(&amp;O)</source>
        <translation>&amp;Output</translation>
    </message>
    <message>
        <source>走行データを読み込む(&amp;R)…</source>
        <translation>Load &amp;run…</translation>
    </message>
    <message>
        <source>走行データ読込</source>
        <translation>Load run</translation>
    </message>
    <message>
        <source>削除</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>ズームイン</source>
        <translation>Zoom in</translation>
    </message>
    <message>
        <source>ズームアウト</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <source>減速区間表示／非表示</source>
        <translation>Show / hide deceleration</translation>
    </message>
    <message>
        <source>コース図読込</source>
        <translation>Load course map</translation>
    </message>
    <message>
        <source>コース図調整・右へ</source>
        <translation>Move course map right</translation>
    </message>
    <message>
        <source>コース図調整・左へ</source>
        <translation>Move course map left</translation>
    </message>
    <message>
        <source>コース図調整・下へ</source>
        <translation>Move course map down</translation>
    </message>
    <message>
        <source>コース図調整・上へ</source>
        <translation>Move course map up</translation>
    </message>
    <message>
        <source>ｘ1</source>
        <translation>x1</translation>
    </message>
    <message>
        <source>ｘ2</source>
        <translation>x2</translation>
    </message>
    <message>
        <source>ｘ4</source>
        <translation>x4</translation>
    </message>
    <message>
        <source>ｘ8</source>
        <translation>x8</translation>
    </message>
    <message>
        <source>再生速度</source>
        <translation>Playback speed</translation>
    </message>
    <message>
        <source>圧縮の品質</source>
        <translation>Compression quality</translation>
    </message>
    <message>
        <source>圧縮プログラムの選択</source>
        <translation>Choose the compressor</translation>
    </message>
    <message>
        <source>設定</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>圧縮の設定</source>
        <translation>Compressor settings</translation>
    </message>
    <message>
        <source>AVI出力</source>
        <translation>Write AVI</translation>
    </message>
    <message>
        <source>AVI ファイルに書き出す</source>
        <translation>Write an AVI file</translation>
    </message>
    <message>
        <source>出力中です。出力を中止してウィンドウを閉じますか？</source>
        <translation>An export is running. Stop it and close the window?</translation>
    </message>
    <message>
        <source>Space: 再生／一時停止
← →: 1コマ戻る／進む
Home / End: 先頭へ／末尾へ
マウスホイール: ズーム
地図のクリック: その地点の時刻へ
Ctrl+O: 走行データを読み込む
Ctrl+Q: 終了
F1: このヘルプ</source>
        <translation>Space: play / pause
← →: one frame back / forward
Home / End: to the start / end
Mouse wheel: zoom
Click on the map: the time at that place
Ctrl+O: load a run
Ctrl+Q: exit
F1: this help</translation>
    </message>
    <message>
        <source>同じ名前の分割ファイルが既にあります。%1

置き換えますか？</source>
        <translation>Part files of this name already exist.%1

Replace them?</translation>
    </message>
    <message>
        <source>ビデオを %1 個のファイルに分けて書き出しました:</source>
        <translation>The video was written as %1 files:</translation>
    </message>
    <message>
        <source>次のファイルはこのビデオの分割ファイルではないため、そのまま残しました:</source>
        <translation>These files are not parts of this video and were left as they are:</translation>
    </message>
</context>
<context>
    <name>TLanguageController</name>
    <message>
        <source>言語 / Language</source>
        <translation>言語 / Language</translation>
    </message>
    <message>
        <source>表示言語は次回の起動から切り替わります。</source>
        <translation>The language changes when the program starts next.</translation>
    </message>
</context>
<context>
    <name>TLapListDialog</name>
    <message>
        <source>周回</source>
        <translation>Lap</translation>
    </message>
    <message>
        <source>ラップタイム</source>
        <translation>Lap time</translation>
    </message>
    <message>
        <source>最高速度 %1</source>
        <translation>Top speed %1</translation>
    </message>
</context>
<context>
    <name>TLapPlotWindow</name>
    <message>
        <source>区間差グラフ</source>
        <translation>Gap plots</translation>
    </message>
    <message>
        <source>区間差 (s, +は遅れ)</source>
        <translation>Gap (s, + behind)</translation>
    </message>
    <message>
        <source>速度 (%1)</source>
        <translation>Speed (%1)</translation>
    </message>
</context>
<context>
    <name>TMediaOptionsDialog</name>
    <message>
        <source>透過オーバーレイを出力</source>
        <translation>Export transparent overlay</translation>
    </message>
    <message>
        <source>MP4 で出力</source>
        <translation>Export MP4</translation>
    </message>
    <message>
        <source>1〜240 フレーム／秒（例: 25, 29.97, 30000/1001）</source>
        <translation>1 to 240 frames a second (e.g. 25, 29.97, 30000/1001)</translation>
    </message>
    <message>
        <source>コーデック</source>
        <translation>Codec</translation>
    </message>
    <message>
        <source>画質</source>
        <translation>Quality</translation>
    </message>
    <message>
        <source>フレームレート</source>
        <translation>Frame rate</translation>
    </message>
</context>
<context>
    <name>TOutputChoice</name>
    <message>
        <source>透過 MOV (*.mov);;透過 WebM (*.webm)</source>
        <translation>Transparent MOV (*.mov);;Transparent WebM (*.webm)</translation>
    </message>
    <message>
        <source>最高画質</source>
        <translation>Highest quality</translation>
    </message>
    <message>
        <source>高画質</source>
        <translation>High quality</translation>
    </message>
    <message>
        <source>標準画質</source>
        <translation>Standard quality</translation>
    </message>
    <message>
        <source>低画質</source>
        <translation>Low quality</translation>
    </message>
    <message>
        <source>最低画質</source>
        <translation>Lowest quality</translation>
    </message>
</context>
<context>
    <name>TOutputController</name>
    <message>
        <source>MP4 で出力…</source>
        <translation>Export MP4…</translation>
    </message>
    <message>
        <source>透過オーバーレイを出力…</source>
        <translation>Export transparent overlay…</translation>
    </message>
</context>
<context>
    <name>TPlaybackController</name>
    <message>
        <source>再生／一時停止</source>
        <translation>Play / pause</translation>
    </message>
    <message>
        <source>再生位置</source>
        <translation>Playback position</translation>
    </message>
    <message>
        <source>1コマ戻る</source>
        <translation>One frame back</translation>
    </message>
    <message>
        <source>1コマ進む</source>
        <translation>One frame forward</translation>
    </message>
    <message>
        <source>先頭へ</source>
        <translation>To the start</translation>
    </message>
    <message>
        <source>末尾へ</source>
        <translation>To the end</translation>
    </message>
    <message>
        <source>区間差を表示</source>
        <translation>Show the gaps</translation>
    </message>
</context>
<context>
    <name>TProgressController</name>
    <message>
        <source>出力の進み具合と残り時間</source>
        <translation>Progress of the export and the time left</translation>
    </message>
    <message>
        <source>出力を中止（書きかけのファイルは残しません）</source>
        <translation>Stop the export (the unfinished file is removed)</translation>
    </message>
    <message>
        <source>残り時間を計算中</source>
        <translation>working out the time left</translation>
    </message>
    <message>
        <source>残り %1:%2</source>
        <translation>%1:%2 left</translation>
    </message>
</context>
<context>
    <name>TSectorTableWindow</name>
    <message>
        <source>区間タイム表</source>
        <translation>Sector times</translation>
    </message>
    <message>
        <source>ラップ</source>
        <translation>Lap</translation>
    </message>
    <message>
        <source>S%1</source>
        <translation>S%1</translation>
    </message>
    <message>
        <source>理論ベストとの差</source>
        <translation>Loss to the theoretical best</translation>
    </message>
    <message>
        <source>この区間のベスト</source>
        <translation>Best of this sector</translation>
    </message>
    <message>
        <source>理論ベスト</source>
        <translation>Theoretical best</translation>
    </message>
</context>
<context>
    <name>TSessionsController</name>
    <message>
        <source>全体</source>
        <translation>Whole</translation>
    </message>
    <message>
        <source>他のロガーの記録を読み込む…</source>
        <translation>Load another logger&apos;s session…</translation>
    </message>
    <message>
        <source>スタート/フィニッシュラインを設定（走行1の軌跡をクリック）</source>
        <translation>Set the start/finish line (click run 1&apos;s trace)</translation>
    </message>
    <message>
        <source>%1: the lap could not be loaded</source>
        <translation>%1: the lap could not be loaded</translation>
    </message>
    <message>
        <source>走行データを読み込んでから、走行1の軌跡をクリックしてください。</source>
        <translation>Load a run first, then click run 1's trace.</translation>
    </message>
    <message>
        <source>スタート/フィニッシュラインの位置で走行1の軌跡をクリックしてください</source>
        <translation>Click run 1&apos;s trace where the start/finish line is</translation>
    </message>
    <message>
        <source>スタート/フィニッシュライン: %1, %2 進行方向 %3°</source>
        <translation>Start/finish line: %1, %2 heading %3°</translation>
    </message>
</context>
<context>
    <name>TSideBySideController</name>
    <message>
        <source>車載映像を並べて比較…</source>
        <translation>Compare onboard videos side by side…</translation>
    </message>
    <message>
        <source>車載映像を並べています… %1</source>
        <translation>Placing the onboard videos side by side… %1</translation>
    </message>
    <message>
        <source>並べて比較するには、走行データを2つ以上読み込んでください。</source>
        <translation>Load two or more runs to compare them side by side.</translation>
    </message>
    <message>
        <source>車載映像を並べました（%1 コマ）</source>
        <translation>Onboard videos placed side by side (%1 frames)</translation>
    </message>
</context>
<context>
    <name>TSideBySideDialog</name>
    <message>
        <source>車載映像を並べて比較</source>
        <translation>Compare onboard videos side by side</translation>
    </message>
    <message>
        <source>走行</source>
        <translation>Run</translation>
    </message>
    <message>
        <source>車載映像</source>
        <translation>Onboard video</translation>
    </message>
    <message>
        <source>同期（秒）</source>
        <translation>Sync (s)</translation>
    </message>
    <message>
        <source>なし</source>
        <translation>None</translation>
    </message>
    <message>
        <source>映像…</source>
        <translation>Video…</translation>
    </message>
    <message>
        <source>外す</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>同期…</source>
        <translation>Sync…</translation>
    </message>
    <message>
        <source>揃え方</source>
        <translation>Align by</translation>
    </message>
    <message>
        <source>時間（各ラップのスタートから）</source>
        <translation>Time (each lap from its start)</translation>
    </message>
    <message>
        <source>場所（基準の走行と同じ地点）</source>
        <translation>Place (where the reference run is)</translation>
    </message>
    <message>
        <source>大きさ</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>出力…</source>
        <translation>Export…</translation>
    </message>
    <message>
        <source>自動（%1）</source>
        <translation>Automatic (%1)</translation>
    </message>
    <message>
        <source>同期を合わせてください</source>
        <translation>Set the sync</translation>
    </message>
    <message>
        <source>同期ダイアログで設定</source>
        <translation>Set in the sync dialog</translation>
    </message>
    <message>
        <source>音声とコマ数は基準の走行（%1）の映像から取ります。</source>
        <translation>The sound and the frame rate come from the reference run&apos;s (%1) video.</translation>
    </message>
    <message>
        <source>基準の走行（1番目）を含め、2〜4本の車載映像を選んでください。</source>
        <translation>Choose two to four onboard videos, the reference run&apos;s (the first) among them.</translation>
    </message>
</context>
<context>
    <name>TSyncDialog</name>
    <message>
        <source>右下</source>
        <translation>Bottom right</translation>
    </message>
    <message>
        <source>左下</source>
        <translation>Bottom left</translation>
    </message>
    <message>
        <source>右上</source>
        <translation>Top right</translation>
    </message>
    <message>
        <source>左上</source>
        <translation>Top left</translation>
    </message>
    <message>
        <source>全面（背景透過）</source>
        <translation>Full picture (transparent background)</translation>
    </message>
    <message>
        <source>車載映像との同期</source>
        <translation>Sync with the camera video</translation>
    </message>
    <message>
        <source> 秒</source>
        <translation> s</translation>
    </message>
    <message>
        <source>走行の 0 秒に当たる車載映像の時刻</source>
        <translation>The camera time of the runs&apos; 0 s</translation>
    </message>
    <message>
        <source>この瞬間をスタートに合わせる</source>
        <translation>Make this moment the start</translation>
    </message>
    <message>
        <source>同期:</source>
        <translation>Sync:</translation>
    </message>
    <message>
        <source> 時間</source>
        <translation> h</translation>
    </message>
    <message>
        <source>カメラの時計:</source>
        <translation>Camera clock:</translation>
    </message>
    <message>
        <source>位置:</source>
        <translation>Position:</translation>
    </message>
    <message>
        <source>幅:</source>
        <translation>Width:</translation>
    </message>
    <message>
        <source>背景の不透明度:</source>
        <translation>Background opacity:</translation>
    </message>
    <message>
        <source>走行の前後 3 秒</source>
        <translation>The runs with 3 s before and after</translation>
    </message>
    <message>
        <source>映像全体</source>
        <translation>The whole video</translation>
    </message>
    <message>
        <source>範囲:</source>
        <translation>Span:</translation>
    </message>
    <message>
        <source>圧縮:</source>
        <translation>Compression:</translation>
    </message>
    <message>
        <source>%1: the camera video holds no pictures</source>
        <translation>%1: the camera video holds no pictures</translation>
    </message>
    <message>
        <source>映像 %1 秒 / %2 秒&#x3000;走行 %3 秒</source>
        <translation>Video %1 s / %2 s   run %3 s</translation>
    </message>
    <message>
        <source>自動で合わせる</source>
        <translation>Sync automatically</translation>
    </message>
    <message>
        <source>自動の同期なし: %1</source>
        <translation>No automatic sync: %1</translation>
    </message>
    <message>
        <source>カメラの時計の UTC からの時差（現地時刻を UTC として記録するカメラが多い）</source>
        <translation>The camera clock's offset from UTC (many cameras record local time as UTC)</translation>
    </message>
</context>
<context>
    <name>TUnitsController</name>
    <message>
        <source>単位</source>
        <translation>Units</translation>
    </message>
</context>
</TS>
