<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja">
<context>
    <name>TAnalysisController</name>
    <message>
        <source>セクターラインを追加</source>
        <translation>セクターラインを追加</translation>
    </message>
    <message>
        <source>セクターをすべて消去</source>
        <translation>セクターをすべて消去</translation>
    </message>
    <message>
        <source>区間差の基準</source>
        <translation>区間差の基準</translation>
    </message>
    <message>
        <source>走行1</source>
        <translation>走行1</translation>
    </message>
    <message>
        <source>最速ラップ</source>
        <translation>最速ラップ</translation>
    </message>
    <message>
        <source>区間差グラフ</source>
        <translation>区間差グラフ</translation>
    </message>
    <message>
        <source>ミニセクター</source>
        <translation>ミニセクター</translation>
    </message>
    <message>
        <source>区間タイム表</source>
        <translation>区間タイム表</translation>
    </message>
    <message>
        <source>走行データを読み込んでから、走行1の軌跡をクリックしてください。</source>
        <translation>走行データを読み込んでから、走行1の軌跡をクリックしてください。</translation>
    </message>
    <message>
        <source>セクターラインは %1 本までです</source>
        <translation>セクターラインは %1 本までです</translation>
    </message>
    <message>
        <source>セクターラインの位置で走行1の軌跡をクリックしてください</source>
        <translation>セクターラインの位置で走行1の軌跡をクリックしてください</translation>
    </message>
    <message>
        <source>セクターライン %1 本</source>
        <translation>セクターライン %1 本</translation>
    </message>
</context>
<context>
    <name>TCompositeController</name>
    <message>
        <source>車載映像に重ねる…</source>
        <translation>車載映像に重ねる…</translation>
    </message>
    <message>
        <source>車載映像に重ねています… %1</source>
        <translation>車載映像に重ねています… %1</translation>
    </message>
    <message>
        <source>車載映像に重ねました（%1 コマ）</source>
        <translation>車載映像に重ねました（%1 コマ）</translation>
    </message>
    <message>
        <source>車載映像が %1 秒で終わるため、合成もそこで終わりました（走行は %2 秒まで続きます）。</source>
        <translation>車載映像が %1 秒で終わるため、合成もそこで終わりました（走行は %2 秒まで続きます）。</translation>
    </message>
</context>
<context>
    <name>TCompositeDialogs</name>
    <message>
        <source>車載映像を開く</source>
        <translation>車載映像を開く</translation>
    </message>
    <message>
        <source>重ねた映像の保存</source>
        <translation>重ねた映像の保存</translation>
    </message>
    <message>
        <source>MP4ファイル (*.mp4)</source>
        <translation>MP4ファイル (*.mp4)</translation>
    </message>
</context>
<context>
    <name>TCompressorDialog</name>
    <message>
        <source>Export quality</source>
        <translation>出力の画質に従う</translation>
    </message>
    <message>
        <source>Constant quality</source>
        <translation>一定の画質</translation>
    </message>
    <message>
        <source>Average bit rate</source>
        <translation>平均ビットレート</translation>
    </message>
    <message>
        <source>Rate control</source>
        <translation>レート制御</translation>
    </message>
    <message>
        <source>%1: %2 looks like the source; %3 is better</source>
        <translation>%1: %2 で元と見分けがつかない。%3 ほど良い</translation>
    </message>
    <message>
        <source>lower</source>
        <translation>小さい</translation>
    </message>
    <message>
        <source>higher</source>
        <translation>大きい</translation>
    </message>
    <message>
        <source> kbit/s</source>
        <translation> kbit/s</translation>
    </message>
    <message>
        <source>Bit rate</source>
        <translation>ビットレート</translation>
    </message>
    <message>
        <source>Preset</source>
        <translation>プリセット</translation>
    </message>
    <message>
        <source>One a second</source>
        <translation>1 秒に 1 枚</translation>
    </message>
    <message>
        <source> frames</source>
        <translation> フレーム</translation>
    </message>
    <message>
        <source>Key frame every</source>
        <translation>キーフレーム間隔</translation>
    </message>
    <message>
        <source>Thin coloured lines keep their colour only with 4:4:4 or RGB</source>
        <translation>細い色の線の色が保たれるのは 4:4:4 か RGB のときだけ</translation>
    </message>
    <message>
        <source>Chroma</source>
        <translation>色差</translation>
    </message>
    <message>
        <source>None: an AVI keeps no display times, so frames are stored in the order they are shown</source>
        <translation>なし: AVI は表示時刻を持たないため、フレームは表示順に格納される</translation>
    </message>
    <message>
        <source>B-frames</source>
        <translation>B フレーム</translation>
    </message>
</context>
<context>
    <name>TDialogs</name>
    <message>
        <source>走行データ|*.dtb</source>
        <translation>走行データ|*.dtb</translation>
    </message>
    <message>
        <source>コース図|*.pth</source>
        <translation>コース図|*.pth</translation>
    </message>
    <message>
        <source>AVIファイル|*.avi</source>
        <translation>AVIファイル|*.avi</translation>
    </message>
    <message>
        <source>他のロガーの記録 (*.gpx *.nmea *.nma *.nme *.log *.txt *.csv *.vbo *.fit *.mp4 *.mov *.lrv);;すべてのファイル (*)</source>
        <translation>他のロガーの記録 (*.gpx *.nmea *.nma *.nme *.log *.txt *.csv *.vbo *.fit *.mp4 *.mov *.lrv);;すべてのファイル (*)</translation>
    </message>
    <message>
        <source>出力が完了しました:
%1</source>
        <translation>出力が完了しました:
%1</translation>
    </message>
    <message>
        <source>フォルダを開く</source>
        <translation>フォルダを開く</translation>
    </message>
    <message>
        <source>再生</source>
        <translation>再生</translation>
    </message>
</context>
<context>
    <name>TEditController</name>
    <message>
        <source>編集(&amp;E)</source>
        <translation>編集(&amp;E)</translation>
    </message>
    <message>
        <source>走行の削除を元に戻す(&amp;U)</source>
        <translation>走行の削除を元に戻す(&amp;U)</translation>
    </message>
</context>
<context>
    <name>TFilesController</name>
    <message>
        <source>最近使ったファイル(&amp;M)</source>
        <translation>最近使ったファイル(&amp;M)</translation>
    </message>
    <message>
        <source>%1 が見つからないため、最近使ったファイルから外しました。</source>
        <translation>%1 が見つからないため、最近使ったファイルから外しました。</translation>
    </message>
    <message>
        <source>%1 個の走行を読み込みました。空きスロットがないため、残りの %2 個は読み込んでいません。</source>
        <translation>%1 個の走行を読み込みました。空きスロットがないため、残りの %2 個は読み込んでいません。</translation>
    </message>
    <message>
        <source>空きスロットがないため、走行を読み込んでいません。走行を削除してから読み込んでください。</source>
        <translation>空きスロットがないため、走行を読み込んでいません。走行を削除してから読み込んでください。</translation>
    </message>
</context>
<context>
    <name>TFormMain</name>
    <message>
        <source>終了(&amp;X)</source>
        <translation>終了(&amp;X)</translation>
    </message>
    <message>
        <source>ヘルプ(&amp;H)</source>
        <translation>ヘルプ(&amp;H)</translation>
    </message>
    <message>
        <source>キー操作(&amp;K)</source>
        <translation>キー操作(&amp;K)</translation>
    </message>
    <message>
        <source>ファイル(&amp;F)</source>
        <translation>ファイル(&amp;F)</translation>
    </message>
    <message>
        <source>表示(&amp;V)</source>
        <translation>表示(&amp;V)</translation>
    </message>
    <message>
        <source>出力(&amp;O)</source>
        <translation>出力(&amp;O)</translation>
    </message>
    <message>
        <source>走行データを読み込む(&amp;R)…</source>
        <translation>走行データを読み込む(&amp;R)…</translation>
    </message>
    <message>
        <source>走行データ読込</source>
        <translation>走行データ読込</translation>
    </message>
    <message>
        <source>削除</source>
        <translation>削除</translation>
    </message>
    <message>
        <source>ズームイン</source>
        <translation>ズームイン</translation>
    </message>
    <message>
        <source>ズームアウト</source>
        <translation>ズームアウト</translation>
    </message>
    <message>
        <source>減速区間表示／非表示</source>
        <translation>減速区間表示／非表示</translation>
    </message>
    <message>
        <source>コース図読込</source>
        <translation>コース図読込</translation>
    </message>
    <message>
        <source>コース図調整・右へ</source>
        <translation>コース図調整・右へ</translation>
    </message>
    <message>
        <source>コース図調整・左へ</source>
        <translation>コース図調整・左へ</translation>
    </message>
    <message>
        <source>コース図調整・下へ</source>
        <translation>コース図調整・下へ</translation>
    </message>
    <message>
        <source>コース図調整・上へ</source>
        <translation>コース図調整・上へ</translation>
    </message>
    <message>
        <source>ｘ1</source>
        <translation>ｘ1</translation>
    </message>
    <message>
        <source>ｘ2</source>
        <translation>ｘ2</translation>
    </message>
    <message>
        <source>ｘ4</source>
        <translation>ｘ4</translation>
    </message>
    <message>
        <source>ｘ8</source>
        <translation>ｘ8</translation>
    </message>
    <message>
        <source>再生速度</source>
        <translation>再生速度</translation>
    </message>
    <message>
        <source>圧縮の品質</source>
        <translation>圧縮の品質</translation>
    </message>
    <message>
        <source>圧縮プログラムの選択</source>
        <translation>圧縮プログラムの選択</translation>
    </message>
    <message>
        <source>設定</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>圧縮の設定</source>
        <translation>圧縮の設定</translation>
    </message>
    <message>
        <source>AVI出力</source>
        <translation>AVI出力</translation>
    </message>
    <message>
        <source>AVI ファイルに書き出す</source>
        <translation>AVI ファイルに書き出す</translation>
    </message>
    <message>
        <source>出力中です。出力を中止してウィンドウを閉じますか？</source>
        <translation>出力中です。出力を中止してウィンドウを閉じますか？</translation>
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
        <translation>Space: 再生／一時停止
← →: 1コマ戻る／進む
Home / End: 先頭へ／末尾へ
マウスホイール: ズーム
地図のクリック: その地点の時刻へ
Ctrl+O: 走行データを読み込む
Ctrl+Q: 終了
F1: このヘルプ</translation>
    </message>
    <message>
        <source>同じ名前の分割ファイルが既にあります。%1

置き換えますか？</source>
        <translation>同じ名前の分割ファイルが既にあります。%1

置き換えますか？</translation>
    </message>
    <message>
        <source>ビデオを %1 個のファイルに分けて書き出しました:</source>
        <translation>ビデオを %1 個のファイルに分けて書き出しました:</translation>
    </message>
    <message>
        <source>次のファイルはこのビデオの分割ファイルではないため、そのまま残しました:</source>
        <translation>次のファイルはこのビデオの分割ファイルではないため、そのまま残しました:</translation>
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
        <translation>表示言語は次回の起動から切り替わります。</translation>
    </message>
</context>
<context>
    <name>TLapListDialog</name>
    <message>
        <source>周回</source>
        <translation>周回</translation>
    </message>
    <message>
        <source>ラップタイム</source>
        <translation>ラップタイム</translation>
    </message>
    <message>
        <source>最高速度 %1</source>
        <translation>最高速度 %1</translation>
    </message>
</context>
<context>
    <name>TLapPlotWindow</name>
    <message>
        <source>区間差グラフ</source>
        <translation>区間差グラフ</translation>
    </message>
    <message>
        <source>区間差 (s, +は遅れ)</source>
        <translation>区間差 (s, +は遅れ)</translation>
    </message>
    <message>
        <source>速度 (%1)</source>
        <translation>速度 (%1)</translation>
    </message>
</context>
<context>
    <name>TMediaOptionsDialog</name>
    <message>
        <source>透過オーバーレイを出力</source>
        <translation>透過オーバーレイを出力</translation>
    </message>
    <message>
        <source>MP4 で出力</source>
        <translation>MP4 で出力</translation>
    </message>
    <message>
        <source>1〜240 フレーム／秒（例: 25, 29.97, 30000/1001）</source>
        <translation>1〜240 フレーム／秒（例: 25, 29.97, 30000/1001）</translation>
    </message>
    <message>
        <source>コーデック</source>
        <translation>コーデック</translation>
    </message>
    <message>
        <source>画質</source>
        <translation>画質</translation>
    </message>
    <message>
        <source>フレームレート</source>
        <translation>フレームレート</translation>
    </message>
</context>
<context>
    <name>TOutputChoice</name>
    <message>
        <source>透過 MOV (*.mov);;透過 WebM (*.webm)</source>
        <translation>透過 MOV (*.mov);;透過 WebM (*.webm)</translation>
    </message>
    <message>
        <source>最高画質</source>
        <translation>最高画質</translation>
    </message>
    <message>
        <source>高画質</source>
        <translation>高画質</translation>
    </message>
    <message>
        <source>標準画質</source>
        <translation>標準画質</translation>
    </message>
    <message>
        <source>低画質</source>
        <translation>低画質</translation>
    </message>
    <message>
        <source>最低画質</source>
        <translation>最低画質</translation>
    </message>
</context>
<context>
    <name>TOutputController</name>
    <message>
        <source>MP4 で出力…</source>
        <translation>MP4 で出力…</translation>
    </message>
    <message>
        <source>透過オーバーレイを出力…</source>
        <translation>透過オーバーレイを出力…</translation>
    </message>
</context>
<context>
    <name>TPlaybackController</name>
    <message>
        <source>再生／一時停止</source>
        <translation>再生／一時停止</translation>
    </message>
    <message>
        <source>再生位置</source>
        <translation>再生位置</translation>
    </message>
    <message>
        <source>1コマ戻る</source>
        <translation>1コマ戻る</translation>
    </message>
    <message>
        <source>1コマ進む</source>
        <translation>1コマ進む</translation>
    </message>
    <message>
        <source>先頭へ</source>
        <translation>先頭へ</translation>
    </message>
    <message>
        <source>末尾へ</source>
        <translation>末尾へ</translation>
    </message>
    <message>
        <source>区間差を表示</source>
        <translation>区間差を表示</translation>
    </message>
</context>
<context>
    <name>TProgressController</name>
    <message>
        <source>出力の進み具合と残り時間</source>
        <translation>出力の進み具合と残り時間</translation>
    </message>
    <message>
        <source>出力を中止（書きかけのファイルは残しません）</source>
        <translation>出力を中止（書きかけのファイルは残しません）</translation>
    </message>
    <message>
        <source>残り時間を計算中</source>
        <translation>残り時間を計算中</translation>
    </message>
    <message>
        <source>残り %1:%2</source>
        <translation>残り %1:%2</translation>
    </message>
</context>
<context>
    <name>TSectorTableWindow</name>
    <message>
        <source>区間タイム表</source>
        <translation>区間タイム表</translation>
    </message>
    <message>
        <source>ラップ</source>
        <translation>ラップ</translation>
    </message>
    <message>
        <source>S%1</source>
        <translation>S%1</translation>
    </message>
    <message>
        <source>理論ベストとの差</source>
        <translation>理論ベストとの差</translation>
    </message>
    <message>
        <source>この区間のベスト</source>
        <translation>この区間のベスト</translation>
    </message>
    <message>
        <source>理論ベスト</source>
        <translation>理論ベスト</translation>
    </message>
</context>
<context>
    <name>TSessionsController</name>
    <message>
        <source>全体</source>
        <translation>全体</translation>
    </message>
    <message>
        <source>他のロガーの記録を読み込む…</source>
        <translation>他のロガーの記録を読み込む…</translation>
    </message>
    <message>
        <source>スタート/フィニッシュラインを設定（走行1の軌跡をクリック）</source>
        <translation>スタート/フィニッシュラインを設定（走行1の軌跡をクリック）</translation>
    </message>
    <message>
        <source>%1: the lap could not be loaded</source>
        <translation>%1: 周回を読み込めませんでした</translation>
    </message>
    <message>
        <source>走行データを読み込んでから、走行1の軌跡をクリックしてください。</source>
        <translation>走行データを読み込んでから、走行1の軌跡をクリックしてください。</translation>
    </message>
    <message>
        <source>スタート/フィニッシュラインの位置で走行1の軌跡をクリックしてください</source>
        <translation>スタート/フィニッシュラインの位置で走行1の軌跡をクリックしてください</translation>
    </message>
    <message>
        <source>スタート/フィニッシュライン: %1, %2 進行方向 %3°</source>
        <translation>スタート/フィニッシュライン: %1, %2 進行方向 %3°</translation>
    </message>
</context>
<context>
    <name>TSideBySideController</name>
    <message>
        <source>車載映像を並べて比較…</source>
        <translation>車載映像を並べて比較…</translation>
    </message>
    <message>
        <source>車載映像を並べています… %1</source>
        <translation>車載映像を並べています… %1</translation>
    </message>
    <message>
        <source>並べて比較するには、走行データを2つ以上読み込んでください。</source>
        <translation>並べて比較するには、走行データを2つ以上読み込んでください。</translation>
    </message>
    <message>
        <source>車載映像を並べました（%1 コマ）</source>
        <translation>車載映像を並べました（%1 コマ）</translation>
    </message>
</context>
<context>
    <name>TSideBySideDialog</name>
    <message>
        <source>車載映像を並べて比較</source>
        <translation>車載映像を並べて比較</translation>
    </message>
    <message>
        <source>走行</source>
        <translation>走行</translation>
    </message>
    <message>
        <source>車載映像</source>
        <translation>車載映像</translation>
    </message>
    <message>
        <source>同期（秒）</source>
        <translation>同期（秒）</translation>
    </message>
    <message>
        <source>なし</source>
        <translation>なし</translation>
    </message>
    <message>
        <source>映像…</source>
        <translation>映像…</translation>
    </message>
    <message>
        <source>外す</source>
        <translation>外す</translation>
    </message>
    <message>
        <source>同期…</source>
        <translation>同期…</translation>
    </message>
    <message>
        <source>揃え方</source>
        <translation>揃え方</translation>
    </message>
    <message>
        <source>時間（各ラップのスタートから）</source>
        <translation>時間（各ラップのスタートから）</translation>
    </message>
    <message>
        <source>場所（基準の走行と同じ地点）</source>
        <translation>場所（基準の走行と同じ地点）</translation>
    </message>
    <message>
        <source>大きさ</source>
        <translation>大きさ</translation>
    </message>
    <message>
        <source>出力…</source>
        <translation>出力…</translation>
    </message>
    <message>
        <source>自動（%1）</source>
        <translation>自動（%1）</translation>
    </message>
    <message>
        <source>同期を合わせてください</source>
        <translation>同期を合わせてください</translation>
    </message>
    <message>
        <source>同期ダイアログで設定</source>
        <translation>同期ダイアログで設定</translation>
    </message>
    <message>
        <source>音声とコマ数は基準の走行（%1）の映像から取ります。</source>
        <translation>音声とコマ数は基準の走行（%1）の映像から取ります。</translation>
    </message>
    <message>
        <source>基準の走行（1番目）を含め、2〜4本の車載映像を選んでください。</source>
        <translation>基準の走行（1番目）を含め、2〜4本の車載映像を選んでください。</translation>
    </message>
</context>
<context>
    <name>TSyncDialog</name>
    <message>
        <source>右下</source>
        <translation>右下</translation>
    </message>
    <message>
        <source>左下</source>
        <translation>左下</translation>
    </message>
    <message>
        <source>右上</source>
        <translation>右上</translation>
    </message>
    <message>
        <source>左上</source>
        <translation>左上</translation>
    </message>
    <message>
        <source>全面（背景透過）</source>
        <translation>全面（背景透過）</translation>
    </message>
    <message>
        <source>車載映像との同期</source>
        <translation>車載映像との同期</translation>
    </message>
    <message>
        <source> 秒</source>
        <translation> 秒</translation>
    </message>
    <message>
        <source>走行の 0 秒に当たる車載映像の時刻</source>
        <translation>走行の 0 秒に当たる車載映像の時刻</translation>
    </message>
    <message>
        <source>この瞬間をスタートに合わせる</source>
        <translation>この瞬間をスタートに合わせる</translation>
    </message>
    <message>
        <source>同期:</source>
        <translation>同期:</translation>
    </message>
    <message>
        <source> 時間</source>
        <translation> 時間</translation>
    </message>
    <message>
        <source>カメラの時計:</source>
        <translation>カメラの時計:</translation>
    </message>
    <message>
        <source>位置:</source>
        <translation>位置:</translation>
    </message>
    <message>
        <source>幅:</source>
        <translation>幅:</translation>
    </message>
    <message>
        <source>背景の不透明度:</source>
        <translation>背景の不透明度:</translation>
    </message>
    <message>
        <source>走行の前後 3 秒</source>
        <translation>走行の前後 3 秒</translation>
    </message>
    <message>
        <source>映像全体</source>
        <translation>映像全体</translation>
    </message>
    <message>
        <source>範囲:</source>
        <translation>範囲:</translation>
    </message>
    <message>
        <source>圧縮:</source>
        <translation>圧縮:</translation>
    </message>
    <message>
        <source>%1: the camera video holds no pictures</source>
        <translation>%1: 車載映像に画像がありません</translation>
    </message>
    <message>
        <source>映像 %1 秒 / %2 秒&#x3000;走行 %3 秒</source>
        <translation>映像 %1 秒 / %2 秒&#x3000;走行 %3 秒</translation>
    </message>
    <message>
        <source>自動で合わせる</source>
        <translation>自動で合わせる</translation>
    </message>
    <message>
        <source>自動の同期なし: %1</source>
        <translation>自動の同期なし: %1</translation>
    </message>
    <message>
        <source>カメラの時計の UTC からの時差（現地時刻を UTC として記録するカメラが多い）</source>
        <translation>カメラの時計の UTC からの時差（現地時刻を UTC として記録するカメラが多い）</translation>
    </message>
</context>
<context>
    <name>TUnitsController</name>
    <message>
        <source>単位</source>
        <translation>単位</translation>
    </message>
</context>
</TS>
