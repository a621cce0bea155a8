// The yardstick of bench/receipt: the same order receipt built by an independent ESC/POS encoder.
// Reads a count a line from its standard input, encodes that many receipts and answers with the
// milliseconds they took.
import ReceiptPrinterEncoder from '@point-of-sale/receipt-printer-encoder';
import { createInterface } from 'node:readline';

const kLinhas = 200;

// The 384 x 96 logo of the receipt: a frame and diagonal stripes.
const logo = (() => {
  const width = 384;
  const height = 96;
  const data = new Uint8ClampedArray(width * height * 4);
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) {
      const borda = x < 4 || y < 4 || x >= width - 4 || y >= height - 4;
      const v = borda || (x + y) % 16 < 4 ? 0 : 255;
      data.set([v, v, v, 255], (y * width + x) * 4);
    }
  return { data, width, height };
})();

const recibo = () => {
  const e = new ReceiptPrinterEncoder({ language: 'esc-pos', columns: 48 });
  e.initialize().codepage('cp850')
    .align('center').image(logo, logo.width, logo.height, 'threshold')
    .bold(true).line('Móveis Zarazorede Decoração Ltda').bold(false)
    .align('left').rule()
    .align('right').line('15/03/2024 14:32:05')
    .align('left').bold(true).line('ORÇAMENTO : 4711').bold(false)
    .rule({ style: 'double' });
  let linhas = 7;
  const final = 7;
  for (let item = 1; linhas + 3 <= kLinhas - final; item++, linhas += 3) {
    e.line(`${item} MES-0042 Mesa de jantar extensível`)
      .line('4471 Carvalho 1,80m - Coleção Pátio')
      .align('right').line('1 x  1.250,00  - 50,00      = 1.200,00').align('left');
  }
  for (; linhas < kLinhas - final; linhas++) e.line('Observação: entrega em até 30 dias');
  e.rule({ style: 'double' })
    .align('center').bold(true).line('Total R$ 1.899,60').bold(false)
    .text('TOTAL A PAGAR : ').width(2).text('1.819,60').width(1).newline()
    .align('left')
    .align('center').barcode('4711', 'code128', { height: 50, width: 2, text: false })
    .qrcode('https://zarazorede.com.br/pedido/4711?loja=01', { model: 2, size: 4, errorlevel: 'l' })
    .cut('full');
  return e.encode();
};

let bytes = 0;
for (let i = 0; i < 20; i++) bytes += recibo().length; // warm-up

const entrada = createInterface({ input: process.stdin });
entrada.on('line', (linha) => {
  const vezes = Number.parseInt(linha, 10);
  if (!(vezes > 0)) return;
  const inicio = process.hrtime.bigint();
  for (let i = 0; i < vezes; i++) bytes += recibo().length;
  const ms = Number(process.hrtime.bigint() - inicio) / 1e6;
  console.log(`${ms} ${bytes}`);
});
