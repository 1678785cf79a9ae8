// The page's records, as stored in local storage and passed between modules.

export type BusyStatus = 'OPAQUE' | 'TRANSPARENT' | 'OOF' | 'TENTATIVE';
export type AlarmAction = 'DISPLAY' | 'EMAIL';
export type TabKey = 'import' | 'calendar' | 'functions' | 'exportposts' | 'export';

export interface SplitLine {
  title: string;
  time_from: string;
  time_to: string;
  location: string;
  transp: BusyStatus;
  alarm_enabled: boolean;
  alarm_action: AlarmAction;
  alarm_minutes: number;
}

export interface RosterFunction {
  id: string;
  sourceId?: string;
  name: string;
  description?: string;
  color?: string;
  keywords: string;
  location: string;
  exportEvent: boolean;
  busyStatus: BusyStatus;
  alarmEnabled: boolean;
  alarmAction: AlarmAction;
  alarmMinutes: number;
  isAdmDay?: boolean;
  isVacationDay?: boolean;
  splitLines: SplitLine[];
}

export interface RosterEvent {
  uid: string;
  summary?: string;
  location?: string;
  description?: string;
  dtstart: string;
  dtend: string;
  lastModified?: string;
  timeFrom?: string;
  timeTo?: string;
  lastChanged?: string;
  functionId?: string;
  importStatus?: string;
}

export interface RosterState {
  url: string;
  events: RosterEvent[];
  functions: RosterFunction[];
  dateFrom: string;
  dateTo: string;
  updatedOnly: boolean;
  exportCategory: string;
  exportFreeText: string;
  includeFreeDays: boolean;
  /** One of the tab keys, but stored values are not validated. */
  activeTab: string;
}

export interface ExportPost extends RosterEvent {
  exportUid: string;
  exportSummary: string;
  exportLocation: string;
  exportBusyStatus: string;
  exportAlarmEnabled: boolean;
  exportAlarmAction: string;
  exportAlarmMinutes: number;
  isSplitEvent?: boolean;
  parentFunctionName?: string;
  exportCategory?: string;
  isFreeDay?: boolean;
}
