// A realistic roster for looking at the page's layout, and the two ways to set its width:
// the window itself, or a frame narrower than the window's minimum size.

import { STATE_KEY, activeTab } from './lib/roster.mjs';

const MONTH = '2025-03';

/** A split line as the page stores it. */
export const splitLine = (title, from, to, location = '') => ({
  title,
  time_from: from,
  time_to: to,
  location,
  transp: 'OPAQUE',
  alarm_enabled: true,
  alarm_action: 'DISPLAY',
  alarm_minutes: 30,
});

/** A function as the page stores it. */
export const rosterFunction = (id, name, keywords, fields = {}) => ({
  id,
  name,
  keywords,
  location: '',
  exportEvent: true,
  busyStatus: 'OPAQUE',
  alarmEnabled: false,
  alarmAction: 'DISPLAY',
  alarmMinutes: 15,
  splitLines: [],
  ...fields,
});

export const FUNCTIONS = [
  rosterFunction('fn-dag', 'Dagvagt', 'dag, dagvagt', {
    location: 'Medicinsk afsnit M3, Regionshospitalet Nordvest',
    alarmEnabled: true,
    splitLines: [
      splitLine('Dagvagt – stuegang og modtagelse', '07:00', '11:30', 'Afsnit M3'),
      splitLine('Dagvagt – kontor', '11:30', '15:00', 'Kontor 2.14'),
    ],
  }),
  rosterFunction('fn-aften', 'Aftenvagt', 'aften, aftenvagt', { location: 'Akutmodtagelsen' }),
  rosterFunction('fn-nat', 'Nattevagt', 'nat, nattevagt', { busyStatus: 'OOF' }),
  rosterFunction('fn-kursus', 'Kursus og undervisning', 'kursus, undervisning', { exportEvent: false }),
];

// One shift pattern per weekday, Monday first; null is a day off.
const WEEK = [
  ['fn-dag', 'Dagvagt M3', '07:00', '15:00'],
  ['fn-dag', 'Dagvagt M3', '07:00', '15:00'],
  ['fn-aften', 'Aftenvagt M3', '15:00', '23:00'],
  ['fn-kursus', 'Kursus: Akut sygepleje, modul 4 (obligatorisk)', '08:30', '15:30'],
  ['fn-nat', 'Nattevagt M3', '23:00', '07:00'],
  null,
  null,
];

const pad = (n) => String(n).padStart(2, '0');

/** A month of shifts in the feed's shape, classified as an import would have left them. */
export function monthOfShifts() {
  const shifts = [];
  for (let day = 1; day <= 31; day++) {
    const date = new Date(2025, 2, day);
    const pattern = WEEK[(date.getDay() + 6) % 7];
    if (!pattern) continue;
    const [functionId, summary, from, to] = pattern;
    const dtstart = `${MONTH}-${pad(day)} ${from}:00`;
    const end = to < from ? new Date(2025, 2, day + 1) : date;
    const dtend = `${end.getFullYear()}-${pad(end.getMonth() + 1)}-${pad(end.getDate())} ${to}:00`;
    shifts.push({
      uid: `karvolt-${MONTH}-${pad(day)}`,
      summary,
      location: FUNCTIONS.find((f) => f.id === functionId).location,
      description: `${summary}\nVagtplan uge ${Math.ceil(day / 7) + 8}`,
      dtstart,
      dtend,
      lastModified: '2025-02-20 12:00:00',
      timeFrom: `${from}:00`,
      timeTo: `${to}:00`,
      lastChanged: '2025-02-20 12:00:00',
      functionId,
      importStatus: 'new',
    });
  }
  return shifts;
}

export function rosterState(activeTab = 'import') {
  return {
    url: 'https://karvolt.example/roster/feed/3f9c2a7e/calendar.ics',
    events: monthOfShifts(),
    functions: FUNCTIONS,
    dateFrom: `${MONTH}-01`,
    dateTo: `${MONTH}-31`,
    updatedOnly: false,
    exportCategory: 'Vagter M3',
    exportFreeText: 'Byttes via vagtplanlæggeren.',
    includeFreeDays: true,
    activeTab,
  };
}

export const VIEWS = ['import', 'calendar', 'functions', 'exportposts', 'export'];

/** Reloads the page and waits until the new document has rendered. */
async function reload(app, before = '', args = []) {
  await app.execute(`${before}; window.lindvorStale = true; setTimeout(() => location.reload(), 0);`, args);
  await app.waitFor(async () => app.execute('return !window.lindvorStale && document.readyState === "complete" && !!document.querySelector("main")'));
}

/** Stores the roster and reloads, so the page starts on it as after a restart. */
export async function seed(app, state = rosterState()) {
  await reload(app, 'localStorage.setItem(arguments[0], arguments[1])', [STATE_KEY, JSON.stringify(state)]);
}

export async function showView(app, tab) {
  await app.click(`[data-tab="${tab}"]`);
  await app.waitFor(async () => (await activeTab(app)) === tab);
}

/** The window at this CSS width; the app's minimum window size forbids widths under 980. */
export async function setWindowWidth(app, width, height = 900) {
  await app.call('POST', '/frame', { id: null });
  await app.call('POST', '/window/rect', { width, height });
  await app.waitFor(async () => (await app.execute('return innerWidth')) === width);
}

/**
 * The page at a width under the window's minimum: the same page, origin and style sheet loaded into a
 * borderless frame of that width, where media queries answer for the frame's own viewport. Later
 * commands run inside the frame; `leaveFrame` returns to the window's page.
 */
export async function enterFrame(app, width, height = 880) {
  await app.call('POST', '/frame', { id: null });
  await app.executeAsync(
    `const [width, height, done] = arguments;
     const frame = document.createElement('iframe');
     frame.id = 'narrow';
     frame.src = '/';
     frame.setAttribute('style', 'border:0;display:block;width:' + width + 'px;height:' + height + 'px');
     frame.onload = () => done();
     document.body.replaceChildren(frame);`,
    [width, height],
  );
  const frame = await app.find('#narrow');
  await app.call('POST', '/frame', { id: { 'element-6066-11e4-a52e-4f735466cecf': frame } });
  await app.waitFor(async () => (await app.execute('return innerWidth')) === width);
  await app.waitFor(async () => app.execute('return !!document.querySelector("main")'));
}

/** Back to the window's page, reloaded so it is whole again when a frame had replaced it. */
export async function leaveFrame(app) {
  await app.call('POST', '/frame', { id: null });
  if (await app.execute('return !!document.getElementById("narrow")')) await reload(app);
}
